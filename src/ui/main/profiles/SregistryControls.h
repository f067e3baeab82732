#pragma once

#include "settings/Profiles.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class Registry;

// Stores the option controls of registered containers in one registry key,
// one value per control named by its objectName, and puts them back. Only
// the exact classes of the program's controls count, so that a derived
// control chooses for itself; frames, group boxes and scroll areas are
// walked into. A control (or a container) whose "Tag" shares a bit with the
// mask is left out.
class TControlsRegistry {
public:
    explicit TControlsRegistry(int32_t tagMask) : TagMask(tagMask) {}

    const int32_t TagMask;

    // Not owned; walked in the order they were added.
    void AddContainer(QWidget* container) { Containers.append(container); }

    // Every value of every stored control, read before anything is written.
    QList<TControlValue> Values() const;
    // Writes Values() into the key, made when missing. Throws RegistryError.
    void SaveToKey(const QString& keyPath) const;
    // Sets the controls from the key; a key that is missing fails before
    // anything is set, and is not made. Throws on a number value that is
    // missing or of another kind and on a date that is not in the stored
    // form; the controls set before it keep their new values.
    void LoadFromKey(const QString& keyPath) const;
    void LoadFromKey(const Registry& key) const;

private:
    void Walk(QWidget* container, const std::function<void(QWidget*)>& visit) const;
    void SaveContainer(QList<TControlValue>& values, QWidget* container) const;
    void LoadContainer(const Registry& key, QWidget* container) const;
    static void SaveControl(QList<TControlValue>& values, const QWidget* control);
    static void LoadControl(const Registry& key, QWidget* control);
    bool Skipped(const QWidget* control) const;

    QList<QWidget*> Containers;
};

// The stored form of a date picker's value, whatever the locale.
inline constexpr const char* kStoredDateTimeFormat = "yyyy-MM-dd HH:mm";
