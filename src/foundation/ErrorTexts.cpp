/*
 * Maps numeric error codes to English text. A code is looked up in a fixed table first, then in
 * the range that carries errno values. HRESULTs in the Win32 facility form are unwrapped to their
 * low 16 bits and looked up again.
 */
#include "foundation/ErrorTexts.h"

#include "platform/WinErrors.h"

namespace {

struct CodeText {
    uint32_t code;
    const char* text;
};

// The codes the platform layer answers, and the program's own.
constexpr CodeText kWindowsTexts[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {14, "Not enough memory resources are available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {17, "The system cannot move the file to a different disk drive."},
    {22, "The device does not recognize the command."},
    {32, "The process cannot access the file because it is being used by another process."},
    {38, "Reached the end of the file."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {223, "The file size exceeds the limit allowed and cannot be saved."},
    {1006, "The volume for a file has been externally altered so that the opened file is no longer valid."},
    {1223, "The operation was canceled by the user."},
    {1314, "A required privilege is not held by the client."},
    {1921, "The name of the file cannot be resolved by the system."},
};

// errno values reach callers as 0xE000 + errno; errno stays below 4096.
constexpr uint32_t kErrnoCodeLast = platform::kErrorErrnoBase + 0xFFF;

constexpr uint32_t kWin32Facility = 0x80070000;

} // namespace

QString SystemErrorText(uint32_t code, uint16_t /*language*/)
{
    // The search is linear over a small table, and a code listed there wins over the errno range.
    for (const CodeText& entry : kWindowsTexts) {
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    }
    // The strict > leaves out the base itself; 0xE002 gives errnoText(2).
    if (code > platform::kErrorErrnoBase && code <= kErrnoCodeLast)
        return platform::errnoText(int(code - platform::kErrorErrnoBase));
    return {};
}

QString HResultText(uint32_t code)
{
    // A code that shares no bit with 0x80070000 gives an empty text.
    if ((code & kWin32Facility) == 0)
        return {};
    // A Windows error wrapped in an HRESULT reads as the error itself.
    if ((code & 0xFFFF0000) == kWin32Facility) {
        // 0x80070005 gives code 5, "Access is denied.", and the line break is then added.
        const QString text = SystemErrorText(code & 0xFFFF, 0);
        if (!text.isEmpty())
            return text + QStringLiteral("\r\n");
    }
    // Every other code with one of those bits set, or a wrapped code with no text, gets this fixed
    // sentence.
    return QStringLiteral("Impossible de récupérer le message d'erreur.");
}
