#pragma once

#include <QString>

#include <cstdint>

// The texts of the main window's help boxes in the tips' markup, built from
// the language's texts each time a box is asked for. QtCore only.

// The tips window's pictures beside each box.
constexpr int32_t kCriteriaHelpPicture = 6;
constexpr int32_t kDependenciesHelpPicture = 11;
constexpr int32_t kCloudHelpPicture = 12;

// The title of the libraries' box: the text of its button's hint.
constexpr int32_t kDependenciesTitle = 11955;

// The blue of the boxes' headings and separator lines.
constexpr int32_t kHelpHeadingColour = 0x097FA8;

// A centred-looking line of three stars that parts a box.
QString HelpSeparatorLine();

// Criteria against filters, and the simple file search they allow.
QString CriteriaHelpText();
// Setting up the cloud services' folders.
QString CloudHelpText();
// What the drive-name check of the clouds keeps.
QString CloudVolumeNameHelpText();
