#pragma once

#include <QString>

class TfMain;

// The main window's option controls and their values under Controls and
// ParamsExpert (settings/SettingsMainControls.h holds the key layout).

// The creation's step: reads both keys into the controls, storing the
// defaults first after the settings were reset. The thread list must be
// filled before it runs.
void RegistryLoadStep2(TfMain& form);
// Gives the controls their defaults.
void SetControlsDefaults(TfMain& form);
// Stores what the controls show. Throws RegistryError when the store
// cannot be written.
void SaveControlsSettings(TfMain& form);
