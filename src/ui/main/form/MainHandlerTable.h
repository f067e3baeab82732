#pragma once

#include <QString>

#include <functional>
#include <map>

class QObject;
class TfMain;

// Every handler of the main form by its name, in one table: the form
// description binds the controls' events to them by name. A row's callable
// is a member of the window with a body of its own, a rule shared by a
// family of controls (a criterion's or filter's row, a text filter's
// tolerance, a folder-menu command, a rollover), or the shared no-op of the
// handlers that have nothing to do.
using TMainHandler = std::function<void(TfMain& form, QObject* sender)>;
const std::map<QString, TMainHandler>& MainHandlers();
