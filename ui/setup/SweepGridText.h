// The sweep texts of the setup pages' sweeps grid: how many points a text gives, and the
// text with the "dB" suffixes of its values taken off. A text is a list of tokens (blanks,
// tabs and commas between them); a keyword (LIN, LINC, DEC, OCT, ESTP, any case) takes the
// next three tokens, any other token is a single value.
#pragma once

#include <functional>

#include "platform/host/core/AString.h"

// Parses one value token (a number or an expression, with or without a unit) to its SI
// value; false for a token that does not parse.
using SweepValueParser = std::function<bool(const AString& token, double& value)>;

// The number of points of the text, -1 when it is invalid: a keyword without three tokens
// after it, a start, stop or single value that does not parse, a LIN step that ends in
// "dB", does not parse, is 0 between different values or leads away from the stop, or a
// count of the other keywords that is not a decimal integer. A LIN segment gives the
// whole steps from start to stop plus one (a quotient that misses a whole number only by
// rounding counts as that number). The result saturates at the largest int.
int CountSweepTextPoints(const AString& text, const SweepValueParser& parse);

// Takes a trailing "dB" (any case) off every value token that is "dB" or has a digit
// before it, and rebuilds the text with single blanks between the tokens (only when a
// suffix was taken off). Answers the number of suffixes taken off, or -1 (text unchanged)
// when a keyword has fewer than three tokens after it.
int NormalizeSweepGridText(AString& text);
