/*
 * Builds numbered diagnostic messages from templates and collects them in an in-memory log. A
 * message takes a chain of calls: set_code picks the template, add_text and add_expression fill
 * successive argument slots, and emit formats the result, appends it to the log and clears the
 * slots it used. All this state lives in the catalogue that instance() shares, so a code or
 * argument left pending goes into whatever is emitted next. Each emit also uses up budget, and at
 * zero the log is closed with the trailer.
 */
#include "resultfile/expr_messages.h"

#include "resultfile/expr_node.h"

#include <exception>

namespace orvel {

namespace {

// The position in this table is the message code, so entries must not be reordered or removed; the
// empty strings keep later codes in place.
const char* const kTemplates[] = {
    /* 0 */ "$1$2$3",
    /* 1 */ "$1 '{' ignored.",
    /* 2 */ "Can't add positional node \"$1\" after expression using node voltage",
    /* 3 */ "$1 Can't interpret device: $2",
    /* 4 */ "$1 Can't interpret \"$2\"",
    /* 5 */ "Can't open file \"$1\"",
    /* 6 */ "$1 Can't parse expression \"$2\"",
    /* 7 */ "$1 Can't parse frequency sweep",
    /* 8 */ "Unsupported use of control branch",
    /* 9 */ "$1 $2 control branches expected",
    /* 10 */ "$1 $2 control nodes expected",
    /* 11 */ "$1: Line ends in the middle of an expression",
    /* 12 */ "$1: Line ends before closing '$2'",
    /* 13 */ "$1 Expected node \"$2\"",
    /* 14 */ "$1 Expected $2 more nodes after \"$3\"",
    /* 15 */ "$1 Expected branch name \"$2\"",
    /* 16 */ "$1 $2 found outside of subcircuit",
    /* 17 */ "",
    /* 18 */ "$1 Invalid character '$2'",
    /* 19 */ "$1 Invalid parameter definition \"$2\"",
    /* 20 */ "$1 model not found: $2",
    /* 21 */ "$1 Cannot process this device without a model",
    /* 22 */ "Expression cannot be evaluated \"$1\"",
    /* 23 */ "$1: Can't find .subckt \"$2\" definition",
    /* 24 */ "$1 $2 $3 not terminated",
    /* 25 */ "$1 Parse Error",
    /* 26 */ "$1: PWL parsed with $2 values.  PWL requires an even number of values.",
    /* 27 */ "$1: $2 requires $3 parameters",
    /* 28 */ "$1: $2 takes at most $3 parameters",
    /* 29 */ "$1 Subexpression should not be quoted",
    /* 30 */ "$1 Unrecognized line type (not device or .card)",
    /* 31 */ "$1 Can't interpret nodes of .subckt \"$2\"",
    /* 32 */ "$1 with $2 nodes, does not match subcircuit $3 with $4 interface nodes.",
    /* 33 */ "$1: .subckt \"$2\" instantiated recursively",
    /* 34 */ "$1: Innapropriate modifier type $2",
    /* 35 */ "$1 Unsupported object $2 (type $3)",
    /* 36 */ "",
    /* 37 */ "$1 Unterminated quote",
    /* 38 */ "$1 Can't parse value list for $2",
    /* 39 */ "$1: value required",
};

// template_of returns a reference, so an out-of-range code needs a string that outlives the call.
const std::string kNoTemplate;

} // namespace

MessageCatalogue::MessageCatalogue() : templates_(std::begin(kTemplates), std::end(kTemplates))
{
    set_trailer("Further messages are not logged.\n");
}

MessageCatalogue& MessageCatalogue::instance()
{
    static MessageCatalogue catalogue;
    return catalogue;
}

MessageCatalogue& MessageCatalogue::set_code(int32_t code)
{
    code_ = code;
    // Arguments count from the first slot again, so the code has to be set before they are added.
    argument_index_ = -1;
    return *this;
}

MessageCatalogue& MessageCatalogue::add_text(std::string_view text)
{
    if (budget_ <= 0)
        return *this; // the log is closed: collect nothing more
    // The index starts at -1, so the first text lands in slot 0, which is $1. From the fifth text
    // on it stays at 3, and the extra text is appended to $4.
    if (argument_index_ < 3)
        ++argument_index_;
    arguments_[argument_index_] << text;
    return *this;
}

MessageCatalogue& MessageCatalogue::add_expression(const ExprNode* node)
{
    if (budget_ <= 0)
        return *this;
    if (argument_index_ < 3)
        ++argument_index_;
    // A null node still uses up its slot, empty, so later arguments keep their placeholder
    // numbers.
    if (node)
        expr_print(node, arguments_[argument_index_], 0);
    return *this;
}

const std::string& MessageCatalogue::template_of(int32_t code) const
{
    if (code < 0 || static_cast<size_t>(code) >= templates_.size())
        return kNoTemplate;
    return templates_[static_cast<size_t>(code)];
}

MessageCatalogue& MessageCatalogue::emit(int /*level*/)
{
    // Counting down comes first: with a budget of 3, two messages are logged and the third call
    // writes the trailer in place of its message.
    --budget_;
    if (budget_ > 0) {
        std::string args[4];
        for (int i = 0; i < 4; ++i)
            args[i] = arguments_[i].str();
        log_ << format_message(template_of(code_), args) << '\n';
        for (int i = argument_index_; i >= 0; --i)
            arguments_[i].str(std::string());
        argument_index_ = -1;
        ++emitted_count_;
        // Back to template 0, which prints its arguments as they are; expr_warn relies on this
        // because it sets no code.
        code_ = 0;
    } else if (budget_ == 0) {
        std::string text = log_.str();
        if (saved_length_ >= 0 && static_cast<size_t>(saved_length_) < text.size())
            text.resize(static_cast<size_t>(saved_length_));
        text += trailer_.str();
        // Clearing and then inserting leaves the write position at the end; str(text) would leave
        // it at the start, and later output would overwrite the log.
        log_.str(std::string());
        log_ << text;
    }
    return *this;
}

void MessageCatalogue::set_trailer(std::string_view text)
{
    trailer_.str(std::string());
    trailer_ << text;
}

void MessageCatalogue::reset()
{
    log_.str(std::string());
    for (auto& a : arguments_)
        a.str(std::string());
    argument_index_ = -1;
    code_ = 0;
    emitted_count_ = 0;
    saved_length_ = -1;
    budget_ = kDefaultBudget;
    set_trailer("Further messages are not logged.\n");
}

std::string MessageCatalogue::format_message(std::string_view t, const std::string args[4])
{
    try {
        std::string r;
        while (!t.empty()) {
            size_t dollar = t.find('$');
            r.append(t.substr(0, dollar));
            if (dollar == std::string_view::npos || dollar + 1 == t.size())
                break;
            char c = t[dollar + 1];
            if (c >= '1' && c <= '4') {
                r += args[c - '1'];
            } else {
                // "$$" gives one "$", while an unknown placeholder such as "$7" is copied
                // unchanged.
                r += '$';
                if (c != '$')
                    r += c;
            }
            // Skips the "$" and the character after it. Inserted arguments are never rescanned, so
            // a "$1" inside one stays literal.
            t.remove_prefix(dollar + 2);
        }
        return r;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

void expr_warn(std::string_view text)
{
    MessageCatalogue::instance().add_text(text).emit(0);
}

} // namespace orvel
