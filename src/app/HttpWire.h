#pragma once

// The program's side of its web service: every fixed text of the exchange,
// with the wire format they take part in, so that a service can be built to
// match it. Nothing else in the program spells these texts.
//
// Request: one HTTP GET, no body, no header of ours but User-Agent.
//
//   URL = base address + kFixedPath + request path + query, with nothing
//         between them: the fixed path ends in the query's first field
//   query = "" without parameters, else for i = 0, 1, ... in order
//           "&P<i>=<value>" (plain) or "&PZ<i>=<value>" (compressed)
//   value = UrlSafe(Base64(Xor(Compress?(UTF-8 of the text), key)))
//
//   Compress: a zlib stream (header, window bits 15, best compression).
//   Xor:      byte i ^= key[i mod key length]; an empty key changes nothing.
//   Base64:   standard alphabet with "=" padding (RFC 4648).
//   UrlSafe:  "+" -> "-", "/" -> "_", every "=" dropped.
//
// Answer: a head of at most 64 KiB and a body of at most 1 MiB, UTF-8 unless
// a byte-order mark says otherwise; the HTTP status code is not looked at
// (redirects are followed, never from https to http). The body holds
//
//   <zs>STATUS</zs> ... <zp>PAYLOAD</zp>
//
// where STATUS must be kSuccessValue, and PAYLOAD is the standard Base64
// (with "+" and "/"; decoding stops at "=" or at any other character) of
// Xor(Compress?(UTF-8 of the payload text)) with the request's key and
// compression. The payload text is itself tagged values, "<tag>value</tag>",
// at most 4 MiB once decompressed. A closing tag is its opening tag with "/"
// after the first character.

namespace HttpWire {

inline constexpr char kUserAgent[] = "Zentrovo/13.004";
inline constexpr char kFixedPath[] = "/ztv.php?t=";
inline constexpr char kStatusTag[] = "<zs>";
inline constexpr char kSuccessValue[] = "OK";
inline constexpr char kPayloadTag[] = "<zp>";

// Request paths (the value of kFixedPath's field) and the one key of the reports.
inline constexpr char kVersionPath[] = "version";
inline constexpr char kInstallPath[] = "install";
inline constexpr char kAppliCrashPath[] = "applicrash";
inline constexpr char kThreadCrashPath[] = "threadcrash";
inline constexpr char kReportKey[] = "Zentrovo-report-13";

// The version answer's values: "0" in the flag announces nothing.
inline constexpr char kFlagTag[] = "<nvf>";
inline constexpr char kVersionTag[] = "<nvv>";

// The report's fields, in the order they are sent. The install statistics
// name the version with a tag of their own.
inline constexpr char kInstallVersionTag[] = "<iv>";
inline constexpr char kVersionFieldTag[] = "<v>";
inline constexpr char kArchitectureTag[] = "<a>";
inline constexpr char kSupportSummaryTag[] = "<s>";
inline constexpr char kLastScanParamsTag[] = "<lsp>";
inline constexpr char kCrashListTag[] = "<cl>";
inline constexpr char kCrashDetailTag[] = "<cd>";

// The release notes' page on the web site, shown beside a new version.
inline constexpr char kReleaseNotePage[] = "release-notes";

// The exchange's log lines.
inline constexpr char kRequestLine[] = "Http request";
inline constexpr char kAnswerLine[] = "Http answer";
inline constexpr char kTransferFailed[] = "Http transfer failed";
inline constexpr char kErrorAnswer[] = "Http error answer";

} // namespace HttpWire
