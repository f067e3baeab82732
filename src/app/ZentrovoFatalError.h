#pragma once

#include <QString>


// What the program tells when an exception reaches the entry or leaves an
// event handler.

// The fatal error box's text: the head text (text 10110 once the language
// object exists, "An error occurred." before), two line breaks and the
// message in double quotes.
QString FatalErrorBoxText(const QString& message);
// Shows it as an Error message; returns once the user has closed it.
void ShowFatalErrorBox(const QString& message);

// Call only inside a catch block. Logs the exception being handled, when the
// logger exists, under `function` of the entry's module (an ExceptionEx
// with its own source), and answers the message to show: its own, or
// "Generic exception ...!" for a type that carries none.
QString LogEntryException(const QString& function);

// Call only inside a catch block: logs the exception that left an event
// handler and shows its message as an Error message.
void ReportHandlerException();

// Runs `deliver`; an exception that leaves it is reported and false is
// answered, so that the program goes on.
template <typename Deliver>
bool DeliverGuarded(Deliver&& deliver)
{
    try {
        return deliver();
    } catch (...) {
        ReportHandlerException();
        return false;
    }
}
