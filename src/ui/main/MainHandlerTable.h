#pragma once

#include <QString>

#include <map>

class QObject;
class TfMain;

// Every handler of the main form by its name: the form description binds
// the controls' events to them by name.
using TMainHandler = void (TfMain::*)(QObject* sender);
const std::map<QString, TMainHandler>& MainHandlers();
