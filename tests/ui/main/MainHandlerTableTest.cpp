#include "MainWindowFixture.h"

#include "foundation/ExceptionEx.h"
#include "ui/main/form/MainFormBinding.h"
#include "ui/main/form/MainHandlerTable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSet>
#include <QWidget>

namespace {

class MainHandlerTableTest : public MainWindowTest {};

// Every handler named by the form's controls, the form's own events included.
QSet<QString> boundHandlers(const TfMain& form)
{
    QSet<QString> bound;
    QList<const QObject*> objects{&form};
    for (const QObject* child : form.findChildren<QObject*>())
        objects << child;
    for (const QObject* object : objects)
        for (const QByteArray& property : object->dynamicPropertyNames())
            if (property.startsWith("On"))
                bound << object->property(property.constData()).toString();
    return bound;
}

TEST_F(MainHandlerTableTest, EveryBoundHandlerHasItsRowAndNoRowIsLeftUnbound)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    const QSet<QString> bound = boundHandlers(*form);
    QSet<QString> rows;
    for (const auto& [name, handler] : MainHandlers()) {
        rows << name;
        EXPECT_TRUE(static_cast<bool>(handler)) << name.toStdString();
    }
    for (const QString& name : bound)
        EXPECT_TRUE(rows.contains(name)) << name.toStdString();
    for (const QString& name : rows)
        EXPECT_TRUE(bound.contains(name)) << name.toStdString();
}

TEST_F(MainHandlerTableTest, AnUnknownNameIsRefusedAndLeftUnnamed)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    QWidget control(form.get());
    EXPECT_THROW(BindFormEvent(*form, &control, TFormEvent::Click, QStringLiteral("cbNoSuchBoxClick")), ExceptionEx);
    EXPECT_FALSE(control.property(FormEventProperty(TFormEvent::Click)).isValid());
}

// Each enter and leave handler lights and clears its own label, and no other.
TEST_F(MainHandlerTableTest, RolloverHandlersLightTheirOwnLabel)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    const struct {
        const char* Enter;
        const char* Leave;
        const char* Label;
    } cases[] = {
        {"lModeFileXRolloverMouseEnter", "lModFileXRolloverMouseLeave", "lModeFileXRollover"},
        {"lModeMediaSimilarContentRolloverMouseEnter", "lModeMediaSimilarContentRolloverMouseLeave",
         "lModeMediaSimilarContentRollover"},
        {"lModeMediaNotSimilarContentRolloverMouseEnter", "lModeMediaNotSimilarContentRolloverMouseLeave",
         "lModeMediaNotSimilarContentRollover"},
        {"lImagesRolloverMouseEnter", "lImagesRolloverMouseLeave", "lImagesRollover"},
        {"lVideosRolloverMouseEnter", "lVideosRolloverMouseLeave", "lVideosRollover"},
        {"lAudiosRolloverMouseEnter", "lAudiosRolloverMouseLeave", "lAudiosRollover"},
        {"lSensibilityRolloverMouseEnter", "lSensibilityRolloverMouseLeave", "lSensibilityRollover"},
    };
    auto lit = [&] {
        QStringList names;
        for (const auto& c : cases)
            if (const auto* label = find<QLabel>(c.Label); label && label->autoFillBackground())
                names << QLatin1String(c.Label);
        return names;
    };
    for (const auto& c : cases)
        MainHandlers().at(QLatin1String(c.Leave))(*form, nullptr);
    ASSERT_TRUE(lit().isEmpty());
    for (const auto& c : cases) {
        MainHandlers().at(QLatin1String(c.Enter))(*form, nullptr);
        EXPECT_EQ(lit(), QStringList{QLatin1String(c.Label)}) << c.Enter;
        MainHandlers().at(QLatin1String(c.Leave))(*form, nullptr);
        EXPECT_TRUE(lit().isEmpty()) << c.Leave;
    }
}

} // namespace
