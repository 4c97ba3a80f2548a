// TfrmMain: tree of examples, hosted page, source view.
#include "Main.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "Basic.h"
#include "Logo.h"
#include "PageHooks.h"
#include "SourceView.h"
#include "YourData.h"

namespace Tesmora {

namespace {

const QColor BannerColor(0, 100, 151);

QWidget* ColoredPanel(QWidget* Parent, const char* Name, int Height) {
    auto* Panel = new QWidget(Parent);
    Panel->setObjectName(QString::fromLatin1(Name));
    Panel->setFixedHeight(Height);
    Panel->setAutoFillBackground(true);
    QPalette PanelPalette = Panel->palette();
    PanelPalette.setColor(QPalette::Window, BannerColor);
    Panel->setPalette(PanelPalette);
    return Panel;
}

QPushButton* FlatButton(QWidget* Parent, const char* Name, const char* Caption, QRect Geometry) {
    auto* Button = new QPushButton(QString::fromUtf8(Caption), Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setFlat(true);
    Button->setGeometry(Geometry);
    Button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid rgb(0, 70, 110); }"
                                         "QPushButton:disabled { color: rgb(120, 160, 185); }"));
    return Button;
}

int LevelOf(const std::string& Line) {
    int Level = 0;
    while (Level < static_cast<int>(Line.size()) && Line[Level] == ' ') ++Level;
    return Level;
}

QSettings LayoutSettings() { return QSettings(QStringLiteral("Tesmora"), QStringLiteral("Velmora")); }
const QString TreeWidthKey = QStringLiteral("TreeWidth");
const QString GeometryKey = QStringLiteral("WindowGeometry");

}  // namespace

int StoredTreeWidth() {
    bool IsNumber = false;
    const int Width = LayoutSettings().value(TreeWidthKey).toInt(&IsNumber);
    return IsNumber && Width > 0 ? Width : 0;
}

void StoreTreeWidth(int Width) {
    QSettings Settings = LayoutSettings();
    Settings.setValue(TreeWidthKey, Width);
    Settings.sync();
}

const std::vector<std::string>& ExampleTable() {
    static const std::vector<std::string> Table = {
        "Welcome to Statistics v1;TfrmWelcome",
        "Function List;TfrmListFunc",
        "Random number generators;TfrmRandomGen;Random_Generator",
        "Hypothesis testing",
        " Hypothesis testing editor;TfrmHypTest;Hypothesis_Test",
        "Multivariante Analysis",
        " PCA Wizard;TfrmShowPCAWizard;Wizard_PCA",
        "ANOVA (Analysis of variance)",
        " Doing one way ANOVA;TfrmANOVA1Box;ANOVA1_Box",
        "Regression",
        " Regression Wizard;TfrmShowMLRWizard;Wizard_MLReg",
        " Regression editor;TfrmMLREditor;MLR_Editor",
        " Non-linear regression;TfrmNonLinTest;NLin_Tests",
        "NIST Statistical Tests;TfrmNISTIntro",
        " Non-linear regression tests;TfrmNonLinTest;NLin_Tests",
        " Analysis of variance;TfrmANOVATest;ANOVA_Tests",
        "Quality Control Charts",
        " Variables Control Charts;TfrmQCXR;QC_XR",
        " Attribute Charts;TfrmQCAttr;QC_Attr",
        " CP and CPK Charts;TfrmQCCP;QC_CP",
        "Special statistical plots",
        " Quantile-Quantile plot;TfrmQQPlot;QQPlot",
        " Normal plot;TfrmNormalProb;NormalProbPlot",
        " Weibull plot;TfrmWeibullProb;WeibullProbPlot",
        "Chart series",
        " Box Plot Chart;TfrmANOVA1Box;ANOVA1_Box",
        " Histogram;TfrmRandomGen;Random_Generator",
        " Using TDragLineTool;TfrmQCCP;QC_CP",
        " New custom series",
        "  TStatSpecialSeries;TfrmQQPlot;QQPlot",
        "  TQCSeries;TfrmQCXR;QC_XR",
        "Quick Start;TfrmQuickStart",
        "Your data;TfrmYourData",
        "Two-sample tests;TfrmTwoSample;Two_Sample",
    };
    return Table;
}

TfrmMain::TfrmMain(QWidget* AParent) : QMainWindow(AParent) {
    setWindowTitle(QStringLiteral("Tesmora: Statistics v1.0 demo"));
    setFont(DemoFont());
    resize(770, 600);
    AskFolder = [this] { return AskFolderWithDialog(); };

    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    setCentralWidget(Central);

    // ---------------------------------------------------------------- banner
    Panel2 = ColoredPanel(Central, "Panel2", 81);
    Panel2->installEventFilter(this);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProductLogo());
    Image1->setGeometry(16, 5, 153, 65);
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont CaptionFont(QStringLiteral("DejaVu Sans"));
    CaptionFont.setPixelSize(23);
    Label1->setFont(CaptionFont);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->setGeometry(184, 8, 570, 30);
    Label3 = new QLabel(QString::fromLatin1(ProjectAddress), Panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: yellow;"));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->move(18, 65);
    Label3->adjustSize();
    Label3->installEventFilter(this);
    Layout->addWidget(Panel2);

    // ---------------------------------------------------------------- tree and pages
    Splitter1 = new QSplitter(Qt::Horizontal, Central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);

    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setMouseTracking(true);
    TreeView1->setAttribute(Qt::WA_Hover);
    QPalette TreePalette = TreeView1->palette();
    TreePalette.setColor(QPalette::Base, QColor(255, 255, 213));
    // The selection stays visible when the tree loses the focus.
    TreePalette.setColor(QPalette::Inactive, QPalette::Highlight, TreePalette.color(QPalette::Active, QPalette::Highlight));
    TreePalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         TreePalette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(TreePalette);
    TreeView1->setMinimumWidth(MinimumTreeWidth);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    TabForm = new QWidget;
    TabForm->setObjectName(QStringLiteral("TabForm"));
    // The page's one cell gets at least MinimumPageSize; a page whose layout needs more gets that,
    // and the window's minimum grows with it.
    auto* FormLayout = new QGridLayout(TabForm);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setColumnMinimumWidth(0, MinimumPageSize.width());
    FormLayout->setRowMinimumHeight(0, MinimumPageSize.height());
    TabSource = new QWidget;
    TabSource->setObjectName(QStringLiteral("TabSource"));
    auto* SourceLayout = new QGridLayout(TabSource);
    SourceLayout->setContentsMargins(0, 0, 0, 0);
    btnConfig = new QPushButton(QStringLiteral("Configure"), TabSource);
    btnConfig->setObjectName(QStringLiteral("btnConfig"));
    btnConfig->setGeometry(8, 16, 75, 25);
    PageControl1->addTab(TabForm, QStringLiteral("Example"));
    PageControl1->addTab(TabSource, QStringLiteral("Source code"));

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Layout->addWidget(Splitter1, 1);

    // ---------------------------------------------------------------- buttons
    Panel1 = ColoredPanel(Central, "Panel1", 31);
    btnPrevious = FlatButton(Panel1, "btnPrevious", "<", QRect(16, 8, 20, 20));
    btnNext = FlatButton(Panel1, "btnNext", ">", QRect(48, 8, 20, 20));
    btnClose = FlatButton(Panel1, "btnClose", "&Close", QRect(88, 8, 75, 20));
    btnHelp = FlatButton(Panel1, "btnHelp", "&Help", QRect(172, 8, 75, 20));
    btnHelp->setToolTip(QStringLiteral("What the shown example does (F1)"));
    auto* HelpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(HelpKey, &QShortcut::activated, this, Handler([this] { btnHelpClick(); }));
    Layout->addWidget(Panel1);

    StatusText = new QLabel(statusBar());
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText, 1);
    statusBar()->setSizeGripEnabled(false);

    // ---------------------------------------------------------------- FormCreate
    BuildTree();
    FSettingTab = true;
    PageControl1->setCurrentWidget(TabForm);
    FSettingTab = false;
    if (!FEntries.empty()) FEntries.front()->setExpanded(true);

    // The tree as wide as its captions need, or as the user left it.
    const int Stored = StoredTreeWidth();
    const int TreeWidth = std::max(MinimumTreeWidth, Stored > 0 ? Stored : TreeWidthForCaptions());
    FTreeWidth = TreeWidth;
    Splitter1->setSizes({TreeWidth, std::max(1, width() - TreeWidth - Splitter1->handleWidth())});
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        FTreeWidth = Splitter1->sizes().value(0);
        StoreTreeWidth(FTreeWidth);
    });

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, Handler([this] { TreeView1Change(); }));
    connect(PageControl1, &QTabWidget::currentChanged, this, Handler([this] { PageControl1Change(); }));
    connect(btnConfig, &QPushButton::clicked, this, Handler([this] { btnConfigClick(); }));
    connect(btnPrevious, &QPushButton::clicked, this, Handler([this] { btnPreviousClick(); }));
    connect(btnNext, &QPushButton::clicked, this, Handler([this] { btnNextClick(); }));
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(btnHelp, &QPushButton::clicked, this, Handler([this] { btnHelpClick(); }));
    FTreeViewport = TreeView1->viewport();
    FTreeViewport->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] { UpdateTreeToolTips(); });

    // Where the user left the window last time (size, position, maximised), if it still fits a
    // screen; the tree's width came from the same store above.
    const QByteArray Geometry = LayoutSettings().value(GeometryKey).toByteArray();
    if (!Geometry.isEmpty()) restoreGeometry(Geometry);

    // File > Open data...: the "Your data" page with a file of the user's.
    QMenu* FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("mnuFile"));
    actOpenData = FileMenu->addAction(QString::fromUtf8("Open data\u2026"));
    actOpenData->setObjectName(QStringLiteral("actOpenData"));
    actOpenData->setShortcut(QKeySequence::Open);
    connect(actOpenData, &QAction::triggered, this, Handler([this] { OpenDataClick(); }));

    // The browser opens on the first entry, the welcome page.
    SelectEntry(0);
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
    StoreWindowGeometry();
    QMainWindow::closeEvent(Event);
}

void TfrmMain::StoreWindowGeometry() const {
    QSettings Settings = LayoutSettings();
    Settings.setValue(GeometryKey, saveGeometry());
    Settings.sync();
}

QString TfrmMain::HelpText() const {
    const QTreeWidgetItem* Item = TreeView1->currentItem();
    QString Text = Item == nullptr ? QString() : Item->text(0);
    // A group heading keeps the previous page on screen, but has no description of its own.
    if (FHostedForm == nullptr || Info(Item) == nullptr) return Text;
    QString Description;
    if (auto* Memo = FHostedForm->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        Description = Memo->toPlainText();
    else if (auto* Rich = FHostedForm->findChild<QTextEdit*>(QStringLiteral("RichEdit1")))
        Description = Rich->toPlainText();
    Description = Description.trimmed();
    // A description that opens with the caption already names the page.
    if (Description.startsWith(Text)) return Description;
    if (!Description.isEmpty()) Text += QStringLiteral("\n\n") + Description;
    return Text;
}

void TfrmMain::btnHelpClick() { ShowMessage(this, HelpText().toStdString()); }

void TfrmMain::UpdateTreeToolTips() {
    const int Room = TreeView1->viewport()->width();
    for (QTreeWidgetItem* Item : FEntries) {
        int Depth = 0;
        for (const QTreeWidgetItem* Up = Item->parent(); Up != nullptr; Up = Up->parent()) ++Depth;
        const int Indent = TreeView1->indentation() * (Depth + (TreeView1->rootIsDecorated() ? 1 : 0));
        const int Need = Indent + TreeView1->sizeHintForIndex(TreeView1->indexFromItem(Item)).width();
        const QString Tip = Need > Room ? Item->text(0) : QString();
        if (Item->toolTip(0) != Tip) Item->setToolTip(0, Tip);
    }
}

TfrmMain::~TfrmMain() {
    if (isVisible()) StoreWindowGeometry();
    // The hosted page goes first: its destruction handler may still use what the window owns.
    delete FHostedForm;
    FHostedForm = nullptr;
}

void TfrmMain::BuildTree() {
    std::vector<QTreeWidgetItem*> Parents;  // the last entry of each level
    for (const std::string& Line : ExampleTable()) {
        const int Level = std::min(LevelOf(Line), static_cast<int>(Parents.size()));
        const std::string Text = Line.substr(static_cast<std::size_t>(LevelOf(Line)));
        QTreeWidgetItem* Item = Level == 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(Parents[Level - 1]);
        Parents.resize(static_cast<std::size_t>(Level));
        Parents.push_back(Item);

        const std::size_t First = Text.find(';');
        if (First == std::string::npos) {
            Item->setText(0, QString::fromStdString(Text));
            Item->setData(0, Qt::UserRole, -1);
        } else {
            Item->setText(0, QString::fromStdString(Text.substr(0, First)));
            const std::string Rest = Text.substr(First + 1);
            const std::size_t Second = Rest.find(';');
            auto Record = std::make_unique<TExampleInfo>();
            Record->ClassRef = &GetFormClass(Rest.substr(0, Second));
            if (Second != std::string::npos) Record->Source = QString::fromStdString(Rest.substr(Second + 1));
            Item->setData(0, Qt::UserRole, static_cast<int>(FInfos.size()));
            FInfos.push_back(std::move(Record));
        }
        FEntries.push_back(Item);
    }
}

int TfrmMain::TreeWidthForCaptions() const {
    TreeView1->ensurePolished();
    // The captions are measured by the view's own delegate, indentation included, with every
    // branch open; the expansion is put back afterwards.
    std::vector<bool> Expanded;
    for (QTreeWidgetItem* Item : FEntries) Expanded.push_back(Item->isExpanded());
    TreeView1->expandAll();
    const int Captions = static_cast<const QAbstractItemView*>(TreeView1)->sizeHintForColumn(0);
    for (std::size_t i = 0; i < FEntries.size(); ++i) FEntries[i]->setExpanded(Expanded[i]);
    // The frame on both sides, and room for the vertical scroll bar a long tree shows.
    return Captions + 2 * TreeView1->frameWidth() + TreeView1->verticalScrollBar()->sizeHint().width() + 4;
}

const TExampleInfo* TfrmMain::Info(const QTreeWidgetItem* Item) const {
    if (Item == nullptr) return nullptr;
    const int Index = Item->data(0, Qt::UserRole).toInt();
    return Index >= 0 && Index < static_cast<int>(FInfos.size()) ? FInfos[static_cast<std::size_t>(Index)].get()
                                                                  : nullptr;
}

int TfrmMain::SelectedIndex() const {
    auto It = std::find(FEntries.begin(), FEntries.end(), TreeView1->currentItem());
    return It == FEntries.end() ? -1 : static_cast<int>(It - FEntries.begin());
}

void TfrmMain::SelectEntry(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FEntries.size())) return;
    QTreeWidgetItem* Item = FEntries[static_cast<std::size_t>(Index)];
    for (QTreeWidgetItem* Parent = Item->parent(); Parent != nullptr; Parent = Parent->parent())
        Parent->setExpanded(true);
    TreeView1->setCurrentItem(Item);
    TreeView1->scrollToItem(Item);
}

bool TfrmMain::SourceTabVisible() const { return PageControl1->isTabVisible(PageControl1->indexOf(TabSource)); }

void TfrmMain::ShowSourceTab() { PageControl1->setCurrentWidget(TabSource); }

void TfrmMain::HostForm(const TFormClass& Class) {
    delete FHostedForm;
    FHostedForm = nullptr;
    QWidget* Form = Class.Create(this);
    Form->hide();
    Form->setWindowFlags(Qt::Widget);
    Form->setParent(TabForm);
    static_cast<QGridLayout*>(TabForm->layout())->addWidget(Form, 0, 0);
    FHostedForm = Form;
    Form->show();
    // Once the page's least size has reached the window (the layouts settle when the event loop
    // next runs).
    QTimer::singleShot(0, this, [this] { KeepTreeWidth(); });
}

// A page that needs more room than the tree leaves widens the window (as far as the screen
// allows) instead of squeezing the tree below the width the user gave it.
void TfrmMain::KeepTreeWidth() {
    const int Tree = FTreeWidth;
    // Before the window is shown and laid out there is no room to measure.
    if (Tree <= 0 || !isVisible()) return;
    if (layout() != nullptr) layout()->activate();
    const int Around = width() - Splitter1->width();
    const int Need = Around + Tree + Splitter1->handleWidth() + PageControl1->minimumSizeHint().width();
    int Available = Need;
    if (const QScreen* Screen = screen()) Available = Screen->availableGeometry().width();
    const int Width = std::min(Need, Available);
    if (width() < Width) {
        resize(Width, height());
        // The splitter takes its new width now, so the sizes below are shared out of it.
        if (layout() != nullptr) layout()->activate();
    }
    Splitter1->setSizes({Tree, std::max(1, Splitter1->width() - Tree - Splitter1->handleWidth())});
}

void TfrmMain::TreeView1Change() {
    QTreeWidgetItem* Item = TreeView1->currentItem();
    FSettingTab = true;
    PageControl1->setCurrentWidget(TabForm);
    FSettingTab = false;

    // The banner, the status text and the buttons follow the selection even when its page fails
    // to open.
    auto ShowSelection = [&] {
        const QString Caption = Item == nullptr ? QString() : Item->text(0);
        Label1->setText(Caption);
        StatusText->setText(Caption);
        const int Index = SelectedIndex();
        btnPrevious->setEnabled(Index > 0);
        btnNext->setEnabled(Index >= 0 && Index < static_cast<int>(FEntries.size()) - 1);
        const TExampleInfo* Record = Info(Item);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSource), Record != nullptr && !Record->Source.isEmpty());
    };
    const TExampleInfo* Record = Info(Item);
    try {
        if (Record != nullptr) HostForm(*Record->ClassRef);
    } catch (...) {
        ShowSelection();
        throw;
    }
    ShowSelection();
}

void TfrmMain::DestroySourceViewer() {
    delete FSourceViewer;
    FSourceViewer = nullptr;
    FShownSource.clear();
}

void TfrmMain::PageControl1Change() {
    if (FSettingTab || PageControl1->currentWidget() != TabSource) return;

    QString Folder = FindSourceFolder();
    if (!HoldsMarker(Folder)) ForgetSourceFolder();
    Folder = FindSourceFolder();
    btnConfig->setVisible(Folder.isEmpty());

    const TExampleInfo* Record = Info(TreeView1->currentItem());
    if (Folder.isEmpty() || Record == nullptr || Record->Source.isEmpty()) {
        DestroySourceViewer();
        return;
    }
    if (Record->Source == FShownSource) return;

    DestroySourceViewer();
    FSourceViewer = new TSourceViewer(TabSource);
    TabSource->layout()->addWidget(FSourceViewer);
    FSourceViewer->show();
    FSourceViewer->raise();
    FSourceViewer->LoadSource(SourceFilePath(Folder, Record->Source));
    FShownSource = Record->Source;
}

QString TfrmMain::AskFolderWithDialog() {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Folder with Statistics demo source"),
                                             QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                             QFileDialog::ShowDirsOnly);
}

void TfrmMain::btnConfigClick() {
    const QString Folder = AskFolder ? AskFolder() : QString();
    if (Folder.isEmpty()) return;
    StoreSourceFolder(Folder);
    PageControl1Change();
}

void TfrmMain::btnPreviousClick() {
    const int Index = SelectedIndex();
    if (Index > 0) SelectEntry(Index - 1);
}

void TfrmMain::btnNextClick() {
    const int Index = SelectedIndex();
    if (Index + 1 < static_cast<int>(FEntries.size())) SelectEntry(Index + 1);
}

TfrmYourData* TfrmMain::ShowYourData() {
    for (int i = 0; i < static_cast<int>(FEntries.size()); ++i) {
        const TExampleInfo* Record = Info(FEntries[static_cast<std::size_t>(i)]);
        if (Record != nullptr && Record->ClassRef == &GetFormClass("TfrmYourData")) {
            if (SelectedIndex() != i) SelectEntry(i);
            return dynamic_cast<TfrmYourData*>(FHostedForm);
        }
    }
    return nullptr;
}

void TfrmMain::OpenDataClick() {
    if (TfrmYourData* Page = ShowYourData()) Page->OpenData();
}

void TfrmMain::Label3Click() { QDesktopServices::openUrl(QUrl::fromUserInput(Label3->text())); }

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Label3) {
        if (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave) {
            QFont LinkFont = Label3->font();
            LinkFont.setUnderline(Event->type() == QEvent::Enter);
            Label3->setFont(LinkFont);
            Label3->adjustSize();
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            RunGuarded([this] { Label3Click(); });
            return true;
        }
    } else if (Watched == FTreeViewport && Event->type() == QEvent::Resize) {
        UpdateTreeToolTips();
    } else if (Watched == Panel2 && Event->type() == QEvent::Resize) {
        Label1->resize(std::max(0, Panel2->width() - Label1->x() - 8), Label1->height());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

}  // namespace Tesmora
