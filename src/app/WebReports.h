#pragma once

#include <QString>

#include <functional>

class TCrashFiles;
class THttpRequest;

// What the program tells its web service without asking anything back: its
// install (once, at the third start) and, when the user allows it (SC2S),
// its crashes. AS2S 0 silences all three. Each report is one parameter of
// tagged fields (HttpWire.h), sent with the report key.

// The support summary the crash reports carry; the system information's
// by default, replaceable by tests.
using TSupportSummarySource = std::function<QString()>;
void SetSupportSummarySource(TSupportSummarySource source);

// None of them waits for the network: each report is queued to the client's
// sender, and a crash report logs that it has been sent once the service
// answered (or that it could not be, when the transfer failed).

// Main thread. Without `forced` only at the third start (NumStarts 3).
void StatNewZtvInstall(THttpRequest& client, bool forced);

// Main thread, once the previous run's crash is counted: the version,
// architecture, support summary and the crashed scan's parameters, and with
// full detail (SC2S 1) the list of crash files, read before it returns.
void SendAppliCrashEventToServer(THttpRequest& client, TCrashFiles& crashFiles);

// Any thread: counts the dead worker (NumThreadCr, on disk at once), then
// queues the report, with the crash text or only its file's extension, and
// returns without waiting for the network.
void SendThreadCrashEventToServer(THttpRequest& client, const QString& crashText);
