// Headless rendering: every entry opens and is pictured, with its source tab where it has one.
#include <QImage>
#include <QTemporaryDir>

#include "Main.h"
#include "Render.h"
#include "VelmoraTest.h"

namespace Tesmora {
namespace {

class RenderTest : public Testing::VelmoraTest {};

TEST_F(RenderTest, PicturesEveryPage) {
    TfrmMain Window;
    Window.resize(770, 600);
    Window.show();
    // A page that needs more room raises the window's minimum while it is shown; the first
    // picture is taken before any has.
    const QSize Asked = Window.size();
    QTemporaryDir Out;
    const TRenderResult Result = RenderAllPages(Window, Out.filePath("pictures"));
    for (const std::string& Failure : Result.Failures) ADD_FAILURE() << Failure;
    int Sources = 0;
    for (QTreeWidgetItem* Item : Window.Entries()) {
        const TExampleInfo* Info = Window.Info(Item);
        Sources += Info != nullptr && !Info->Source.isEmpty() ? 1 : 0;
    }
    ASSERT_EQ(Result.Pictures.size(), Window.Entries().size() + static_cast<std::size_t>(Sources));
    EXPECT_TRUE(Result.Pictures[0].endsWith("01-Welcome_to_Statistics_v1.png"));
    const QImage Picture(Result.Pictures[0]);
    EXPECT_EQ(Picture.size(), Asked);
    // The banner's colour at its top-right corner (below the menu bar).
    const int BannerTop = Window.Panel2->mapTo(&Window, QPoint(0, 0)).y();
    EXPECT_EQ(Picture.pixelColor(Picture.width() - 4, BannerTop + 4), QColor(0, 100, 151));
    // The first pictures: the welcome and function-list pages, then "Random number generators"
    // and its source.
    EXPECT_TRUE(Result.Pictures[3].endsWith("03-Random_number_generators-source.png"));
    EXPECT_TRUE(Errors.empty());
}

TEST(PictureNameTest, CaptionBecomesAFileName) {
    EXPECT_EQ(PictureName(7, "ANOVA (Analysis of variance)", false), "08-ANOVA__Analysis_of_variance_.png");
    EXPECT_EQ(PictureName(29, "TStatSpecialSeries", true), "30-TStatSpecialSeries-source.png");
}

}  // namespace
}  // namespace Tesmora
