#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The program's contact with its web service: the switches of key Enable
// (S2S, AS2S, SC2S, EAPIHH) and the proxy of key Misc.

// Whether an HTTP request may be sent at all (S2S not 0). When not, logs
// the warning "Http Send blocked for debugging!" for the request held back,
// which then counts as a failed transfer.
bool HttpSendAllowed();

// AS2S: the main window's first-activation work (update check, install
// statistics, discovery ticks) runs, and install statistics and crash
// events may be sent, only while it is not 0.
bool AutomaticServiceContactOn();

// How much a crash event tells the service: nothing (AS2S or SC2S 0), full
// detail (SC2S 1), or reduced detail (any other SC2S).
enum class TCrashDetail { None, Full, Reduced };
TCrashDetail CrashEventDetail();

// The part of a worker's crash text (its file's path, possibly followed by a
// tab and more) that a thread crash event carries: all of it with full
// detail; reduced, the file name's extension alone, "." included (".jpg"),
// or "" when the name has none, so neither folder nor name leaves the
// machine.
QString ThreadCrashTextToSend(const QString& crashText);

// Which of the two service addresses requests go to, 1 or 2: EAPIHH 1 or 2
// names one; any other value takes the second, as on every current system.
int32_t WebServiceAddressIndex();

// The proxy requests go through, while ProxyON is not 0.
struct TProxySettings {
    QString Host;
    int32_t Port = 0;
    QString Username;
    QString Password;
};
std::optional<TProxySettings> ProxyInUse();
