// The expression library's message catalogue: numbered templates with the placeholders
// "$1".."$4", four argument buffers and an in-memory log of every message emitted.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

struct ExprNode;

class MessageCatalogue {
public:
    // Number of messages the log takes before it is closed with the trailer; bounds the memory
    // the log can hold, since evaluation may warn once per point.
    static constexpr int32_t kDefaultBudget = 10000;

    static MessageCatalogue& instance();

    MessageCatalogue& set_code(int32_t code);
    MessageCatalogue& add_text(std::string_view text);
    MessageCatalogue& add_expression(const ExprNode* node);
    MessageCatalogue& emit(int level = 0);

    static std::string format_message(std::string_view templ, const std::string args[4]);

    // The template of a code; empty for codes without one.
    const std::string& template_of(int32_t code) const;

    std::string log_text() const { return log_.str(); }
    int32_t emitted_count() const { return emitted_count_; }
    int32_t code() const { return code_; }
    int32_t budget() const { return budget_; }

    // Budget control. When the budget runs out the log keeps its first saved_length characters
    // (all of it while saved_length is negative) followed by the trailer.
    void set_budget(int32_t budget) { budget_ = budget; }
    void set_saved_length(int32_t length) { saved_length_ = length; }
    void set_trailer(std::string_view text);

    // Empties the log and the message being built, and restores the default budget.
    void reset();

    MessageCatalogue();

private:
    std::ostringstream log_;
    std::ostringstream arguments_[4];
    int32_t argument_index_ = -1;
    int32_t code_ = 0;
    std::vector<std::string> templates_;
    int32_t emitted_count_ = 0;
    int32_t saved_length_ = -1;
    int32_t budget_ = kDefaultBudget;
    std::ostringstream trailer_;
};

// Posts a free-text warning (template 0).
void expr_warn(std::string_view text);

} // namespace orvel
