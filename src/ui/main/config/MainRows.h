#pragma once

class QWidget;

// The key filters of the numeric filter edits: a refused key never reaches
// its edit. Installed once, when the filter pages are made.
void InstallEditKeyFilters(QWidget* form);
