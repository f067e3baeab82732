#pragma once

#include "ui/main/config/MainScanCriteria.h"

#include <QMap>
#include <QSet>

// The Criteria and Filters tabs as plain values.
class TMapControls : public TCriteriaControls {
public:
    QSet<QString> checked;
    QSet<QString> disabled;
    QMap<QString, int32_t> tags;
    QMap<QString, int32_t> positions;
    QMap<QString, int32_t> indexes;
    QMap<QString, QString> texts;
    QMap<QString, TDateTime> dates;
    int32_t level = 3;

    bool Checked(const QString& name) const override { return checked.contains(name); }
    bool Enabled(const QString& name) const override { return !disabled.contains(name); }
    int32_t Tag(const QString& name) const override { return tags.value(name); }
    int32_t SensibilityLevel() const override { return level; }
    int32_t Position(const QString& name) const override { return positions.value(name); }
    int32_t Index(const QString& name) const override { return indexes.value(name); }
    QString Text(const QString& name) const override { return texts.value(name); }
    TDateTime DateTime(const QString& name) const override { return dates.value(name); }
};
