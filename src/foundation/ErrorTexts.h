#pragma once

#include <QString>

#include <cstdint>

// English texts for the error codes the program reports: Windows error codes
// (what the platform layer answers), errno values carried as 0xE000 + errno,
// and HRESULTs.

// The text of a Windows error code, without a trailing line break; empty when
// there is none. `language` is a primary language id; only English (9) texts
// exist, and every other language falls back to them.
QString SystemErrorText(uint32_t code, uint16_t language);

// The text of a code with a bit of 0x80070000 set, as the system gives it,
// line break included; without one, the fixed sentence "Impossible de
// récupérer le message d'erreur.". Any other code gives an empty text.
QString HResultText(uint32_t code);
