/*
 * Walks the arrays a text defines, stops at the one to read, and refuses the text where that
 * choice is not clear. toArray() comes first and stops past the chosen array's opening; once the
 * values have been read, passRest() goes through what follows. Both hand each array they find to
 * note(), so the counts run on across the two calls and the check at the end covers the whole
 * text.
 */
#include "conversion/read/array_choice.h"

#include "conversion/base/messages.h"

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

// The most arrays a refusal names; it counts the rest.
constexpr std::size_t kShownArrays = 8;

} // namespace

Failure ArrayChoice::toArray(const std::optional<ListingFault>& firstWord)
{
    for (;;) {
        std::optional<DeclaredArray> array;
        if (const Failure failure = text_.toNextArray(array); failure != Failure::None) {
            return failure;
        }
        if (array) {
            // Noted before the choice, so that arrays passed over count too.
            note(*array);
            const bool chosen = wanted_.empty() || array->name == wanted_;
            if (chosen && array->closing == '"') {
                // String literals are read only as Octavel writes them, strictly.
                fault_ = input_.faultAt(0, messages::either(messages::shownCharacter('{'),
                                                            messages::shownCharacter('[')));
                return Failure::Fault;
            }
            if (chosen) {
                // Kept because passRest() takes the name to watch from it.
                array_ = std::move(*array);
                return Failure::None;
            }
            if (const Failure failure = skipValues(*array); failure != Failure::None) {
                return failure;
            }
            continue;
        }
        // A text in which nothing is assigned was more likely meant as values, the first of
        // them mistyped.
        if (!wanted_.empty() && arrays_ > 0) {
            fault_ = {};
            fault_.problem = messages::noArrayNamed(wanted_, arrays_, shownArrays_);
        } else if (firstWord && !text_.sawAssignment()) {
            fault_ = *firstWord;
        } else {
            fault_ = input_.faultAt(
                0, messages::either(messages::shownCharacter('{'), messages::shownCharacter('[')));
        }
        return Failure::Fault;
    }
}

Failure ArrayChoice::passRest()
{
    if (!array_.name.empty()) {
        text_.watchCount(array_.name);
    }
    text_.refuseStrayValues();
    for (;;) {
        std::optional<DeclaredArray> array;
        if (const Failure failure = text_.toNextArray(array); failure != Failure::None) {
            return failure;
        }
        if (!array) {
            break;
        }
        note(*array);
        if (const Failure failure = skipValues(*array); failure != Failure::None) {
            return failure;
        }
    }
    // With `a` wanted, a text of `a`, `b`, `a` ends with arrays_ at 3 and wantedArrays_ at 2 and
    // is refused, while `a`, `b` passes. With no name wanted, both are refused.
    if (wanted_.empty() ? arrays_ > 1 : wantedArrays_ > 1) {
        fault_ = {};
        fault_.problem = wanted_.empty()
                             ? messages::severalArrays(arrays_, shownArrays_)
                             : messages::arraysNamed(wanted_, wantedArrays_, wantedLines_);
        return Failure::Fault;
    }
    return Failure::None;
}

Failure ArrayChoice::skipValues(const DeclaredArray& array)
{
    // A string literal is passed as any other.
    return array.closing == '"' ? Failure::None : text_.skipValues(array.closing);
}

void ArrayChoice::note(const DeclaredArray& array)
{
    ++arrays_;
    if (shownArrays_.size() < kShownArrays) {
        shownArrays_.push_back(messages::arrayAt(array.name, array.line));
    }
    // The name is tested before the increment, so only matches count, and the count goes on past
    // the limit: ten matches leave wantedArrays_ at 10 and the first 8 lines kept.
    if (!wanted_.empty() && array.name == wanted_ && ++wantedArrays_ <= kShownArrays) {
        wantedLines_.push_back(array.line);
    }
}

} // namespace octavel::detail
