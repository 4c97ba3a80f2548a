# Velmora's project file: what goes into the program's run folder besides the executable.
#
# The program recognises a folder of example sources by this file: when it is started in a folder
# that holds Velmora.cmake, the "Source code" tab shows the example sources found beside it.

# Data files the pages read from the current directory.
set(VELMORA_DATA_FILES)
# Data files written at build time by make_demo_data (data/MakeDemoData.cpp).
set(VELMORA_GENERATED_DATA_FILES
  QC_XR.mtx QC_Attribute.vec MulLinReg_Y.vec MulLinReg_A.mtx PCA_Data.mtx ANOVA1_Data.mtx)
# NIST reference sets (from data/nist/) the NIST pages read from the run folder's nist/.
set(VELMORA_NIST_FILES
  anova/SmLs01.dat anova/AtmWtAg.dat anova/SmLs07.dat
  nonlin/Eckerle4.dat nonlin/Thurber.dat nonlin/Rat42.dat nonlin/Misra1c.dat nonlin/MGH09.dat)

# The example sources, shown on the "Source code" tab under the base names of the example table.
set(VELMORA_EXAMPLE_SOURCES
  Random_Generator.cpp
  Hypothesis_Test.cpp
  Two_Sample.cpp
  Wizard_PCA.cpp
  ANOVA1_Box.cpp
  Wizard_MLReg.cpp
  MLR_Editor.cpp
  NLin_Tests.cpp
  ANOVA_Tests.cpp
  QC_XR.cpp
  QC_Attr.cpp
  QC_CP.cpp
  QQPlot.cpp
  NormalProbPlot.cpp
  WeibullProbPlot.cpp)

# Folders whose public headers make up the function list of the "Function List" page.
set(VELMORA_LISTED_FOLDERS matrix probabilities optimization statistics charts)
