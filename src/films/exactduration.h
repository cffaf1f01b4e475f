#pragma once

#include <optional>
#include <string>
#include <string_view>

// A duration written so that reading it back gives the same 64 bits, where the window's text
// (15 digits) does not: the shortest decimal digits that read back exactly, with "." ("0.1",
// "1.0000000000000002", "1e+300"); "-0"; "INF" and "-INF"; the one quiet NaN the window writes as
// "NAN", and any other NaN with its sign and payload, "NAN(0x8000000000001)",
// "-NAN(0x8000000000000)".
std::string ExactDurationText(double value);

// Reads the NaN forms above ("NAN(0x…)", "-NAN(…)"); nullopt for any other text, which is read as a
// number.
std::optional<double> ParseNanWithPayload(std::string_view text);
