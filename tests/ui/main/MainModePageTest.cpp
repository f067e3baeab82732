#include "foundation/widgets/Shape.h"
#include "platform/Registry.h"
#include "settings/Profiles.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/config/MainSensibilitySlider.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/profiles/ProfilesWindow.h"
#include "ui/main/profiles/MainProfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

const char* const kPictures[] = {"imModeFileX", "imModeMediaSimilairContent", "imModeMediaNotSimilairContent"};

// The real window, shown offscreen on its mode page, with every question
// answered OK.
class ModePageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetMsgDlgExecHook([](TfMsgDlg&) { return int32_t(mrOk); });
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        find<QTabWidget>("pcConfig")->setCurrentWidget(find<QWidget>("tsMode"));
    }
    void TearDown() override
    {
        CloseProfilesDialog();
        SetMsgDlgExecHook(nullptr);
        MainWindowTest::TearDown();
    }
    void showMode(int32_t mode)
    {
        form->SetScanMode(mode);
        form->RefreshScanConfigPanels();
    }
    bool tabVisible(const char* pages, const char* page) const
    {
        auto* tabs = find<QTabWidget>(pages);
        return tabs->isTabVisible(tabs->indexOf(find<QWidget>(page)));
    }
    // Created as the user does: the profiles window, a name, Create.
    int32_t storedModeOfNewProfile(const QString& name)
    {
        EXPECT_EQ(form->Profiles().ShowProfilesDialog(), 0);
        TfProfiles* window = ProfilesDialog();
        EXPECT_NE(window, nullptr);
        if (!window)
            return -1;
        window->findChild<QComboBox*>(QStringLiteral("cbxProfiles"))->setEditText(name);
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("bCreateNewProfile")), Qt::LeftButton);
        CloseProfilesDialog();
        Registry registry(Registry::Access::Read);
        if (!registry.openKey(ProfileKey(name), false) || !registry.valueExists(QStringLiteral("ScanMode")))
            return -1;
        return registry.readInt32(QStringLiteral("ScanMode"));
    }
    bool lit(const char* rollover) const { return find<QLabel>(rollover)->autoFillBackground(); }
};

TEST_F(ModePageTest, EachPictureAndCaptionChoosesItsModeFromEveryMode)
{
    const struct {
        const char* sender;
        int32_t mode;
    } senders[] = {
        {"imModeFileX", 0},
        {"lModeFileX", 0},
        {"imModeMediaSimilairContent", 1},
        {"lModeMediaSimilarContent", 1},
        {"imModeMediaNotSimilairContent", 2},
        {"lModeMediaNotSimilarContent", 2},
    };
    // Every kind up: only mode 0 may start, so Start tells whether the
    // panels were brought in line after the click.
    for (const char* kind : {"sbImages", "sbVideos", "sbAudios"})
        find<QAbstractButton>(kind)->setChecked(false);
    auto* criteria = find<QTabWidget>("pcCriteria");
    for (const auto& s : senders) {
        for (const int32_t from : {0, 1, 2}) {
            showMode(from);
            // Identical files leave a media page for the properties.
            if (from != 0)
                criteria->setCurrentWidget(find<QWidget>("tsCritVideo"));
            SCOPED_TRACE(std::string(s.sender) + " from mode " + std::to_string(from));
            QWidget* pageBefore = criteria->currentWidget();
            QTest::mouseClick(find<QWidget>(s.sender), Qt::LeftButton);

            const int32_t m = s.mode;
            EXPECT_EQ(form->GetScanMode(), m);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(find<QWidget>(kPictures[i])->property("Tag").toInt(), i == m ? 1 : 0) << kPictures[i];
            EXPECT_EQ(tabVisible("pcCriteria", "tsCritFileX"), m == 0);
            for (const char* page : {"tsCritImage", "tsCritVideo", "tsCritAudio"})
                EXPECT_EQ(tabVisible("pcCriteria", page), m != 0) << page;
            for (const char* page : {"tsFiltImage", "tsFiltVideo", "tsFiltAudio"})
                EXPECT_EQ(tabVisible("pcFilters", page), m != 0) << page;
            EXPECT_EQ(criteria->currentWidget(),
                      m == 0 && from != 0 ? find<QWidget>("tsCritProperties") : pageBefore);
            EXPECT_EQ(form->SensibilitySlider->IsEnabled(), m == 1);
            EXPECT_EQ(find<QWidget>("lSensibilityNormal")->isEnabled(), m == 1);
            EXPECT_EQ(find<QWidget>("cbCritImageRot")->isEnabled(), m == 1);
            EXPECT_EQ(find<QWidget>("cbFiltDisplayGroupsWith1Item")->isEnabled(), m == 2);
            for (const char* kind : {"lImages", "sbImages", "lAudios", "sbAudios"})
                EXPECT_EQ(find<QWidget>(kind)->isEnabled(), m != 0) << kind;
            EXPECT_EQ(find<QWidget>("lImagesRollover")->isHidden(), m == 0);
            EXPECT_EQ(find<QWidget>("lSensibilityRollover")->isHidden(), m != 1);
            EXPECT_EQ(find<QWidget>("bStart")->isEnabled(), m == 0);

            EXPECT_EQ(storedModeOfNewProfile(QStringLiteral("%1 from %2").arg(QLatin1String(s.sender)).arg(from)), m);
        }
    }
}

TEST_F(ModePageTest, KindCaptionsAndBoxesToggleTheirKindAsItsButtonDoes)
{
    const struct {
        const char* sender;
        const char* button;
    } kinds[] = {
        {"lImages", "sbImages"}, {"pbImages", "sbImages"}, {"lVideos", "sbVideos"},
        {"pbVideos", "sbVideos"}, {"lAudios", "sbAudios"}, {"pbAudios", "sbAudios"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.sender);
        showMode(2);
        for (const char* kind : {"sbImages", "sbVideos", "sbAudios"})
            find<QAbstractButton>(kind)->setChecked(false);
        form->RefreshScanConfigPanels();
        ASSERT_FALSE(find<QWidget>("bStart")->isEnabled());
        auto* button = find<QAbstractButton>(k.button);

        QTest::mouseClick(find<QWidget>(k.sender), Qt::LeftButton);
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(find<QWidget>("bStart")->isEnabled()) << "the panels follow the kind";
        QTest::mouseClick(find<QWidget>(k.sender), Qt::LeftButton);
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(find<QWidget>("bStart")->isEnabled());

        // In mode 0 the kinds are out of play: their buttons cannot be
        // pressed, and their neighbours do not press them either.
        showMode(0);
        QTest::mouseClick(find<QWidget>(k.sender), Qt::LeftButton);
        EXPECT_FALSE(button->isChecked());
        EXPECT_TRUE(find<QWidget>("bStart")->isEnabled());
    }
}

TEST_F(ModePageTest, AnAreaLitByTheMouseGoesOutWhenTheMouseLeavesIt)
{
    showMode(1);
    // A control of each area, and where a quick mouse goes next without
    // crossing the area's label or the page's background: a control of
    // another area (with its own label), the Start button, or the folder
    // panel beside the page.
    const struct {
        const char* control;
        const char* rollover;
        const char* next;
        const char* nextRollover;
    } moves[] = {
        {"lModeFileX", "lModeFileXRollover", "lModeMediaSimilarContent", "lModeMediaSimilarContentRollover"},
        {"imModeMediaSimilairContent", "lModeMediaSimilarContentRollover", "imModeMediaNotSimilairContent",
         "lModeMediaNotSimilarContentRollover"},
        {"lModeMediaNotSimilarContent", "lModeMediaNotSimilarContentRollover", "pScanConfigRight", nullptr},
        {"sbImages", "lImagesRollover", "pbVideos", "lVideosRollover"},
        {"lVideos", "lVideosRollover", "lAudios", "lAudiosRollover"},
        {"pbAudios", "lAudiosRollover", "pScanConfigRight", nullptr},
        // The title stands partly above the kinds' row.
        {"lSensibility", "lSensibilityRollover", "lImages", "lImagesRollover"},
        {"lSensibilityMin", "lSensibilityRollover", "bStart", nullptr},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::string(m.control) + " to " + m.next);
        QWidget* label = find<QWidget>(m.rollover);
        // From the label's own margin onto its control: lit all the way.
        QTest::mouseMove(label, QPoint(1, 1));
        EXPECT_TRUE(lit(m.rollover));
        QWidget* control = find<QWidget>(m.control);
        QTest::mouseMove(control, QPoint(2, control->height() / 2));
        EXPECT_TRUE(lit(m.rollover));
        QWidget* next = find<QWidget>(m.next);
        QTest::mouseMove(next, QPoint(2, next->height() / 2));
        EXPECT_FALSE(lit(m.rollover));
        if (m.nextRollover) {
            EXPECT_TRUE(lit(m.nextRollover));
        }
        // The page's background puts out whatever is left.
        QTest::mouseMove(find<QWidget>("imFond"), QPoint(2, 2));
    }
}

// A chosen kind's button is filled with the selection colour, an unchosen
// one is not: the two differ at a glance, under a light and a dark palette.
TEST_F(ModePageTest, AChosenKindStandsOutFromTheOthers)
{
    showMode(1);
    auto* images = find<QAbstractButton>("sbImages");
    ASSERT_TRUE(images->isEnabled());
    const QPalette saved = QApplication::palette();
    const struct {
        const char* what;
        QColor window;
        QColor highlight;
    } palettes[] = {
        {"light", QColor(0xF0, 0xF0, 0xF0), QColor(0x30, 0x8C, 0xC6)},
        {"dark", QColor(0x2A, 0x2A, 0x2A), QColor(0x2A, 0x82, 0xDA)},
    };
    for (const auto& p : palettes) {
        QPalette palette = saved;
        palette.setColor(QPalette::Window, p.window);
        palette.setColor(QPalette::Button, p.window);
        palette.setColor(QPalette::Highlight, p.highlight);
        QApplication::setPalette(palette);
        // A style sheet reads the palette when it is applied.
        images->setStyleSheet(images->styleSheet());
        // Near the edge, inside the frame, away from the picture.
        const QPoint probe(4, images->height() / 2);
        images->setChecked(true);
        const QColor on = images->grab().toImage().pixelColor(probe);
        images->setChecked(false);
        const QColor off = images->grab().toImage().pixelColor(probe);
        EXPECT_EQ(on.rgb(), p.highlight.rgb()) << p.what;
        const int distance = std::abs(on.red() - off.red()) + std::abs(on.green() - off.green())
                             + std::abs(on.blue() - off.blue());
        EXPECT_GT(distance, 150) << p.what << " " << on.name().toStdString() << " " << off.name().toStdString();
    }
    QApplication::setPalette(saved);
}

} // namespace
