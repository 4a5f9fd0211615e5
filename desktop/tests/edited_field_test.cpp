/*
 * Drives EditedField through scripted steps of user typing and engine snapshots. After each
 * snapshot the test checks whether the field adopts the engine's value, and at the end it checks
 * what the field shows. `shows` holds the text on screen. A typing step replaces it and reports it
 * through edited. A snapshot step passes the engine's value and `shows` to on_snapshot, and
 * replaces `shows` only when a value comes back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/edited_field.h"

namespace ombrivale::desktop {
namespace {

// The user types (the field then holds `type`), or a snapshot arrives with the engine's value and
// the field takes `adopt` (none: it is left alone).
struct Step {
    std::optional<std::string> type;
    std::optional<std::string> engine;
    std::optional<std::string> adopt;
};

Step type(std::string text) { return {std::move(text), std::nullopt, std::nullopt}; }
// With no `adopt` given, the snapshot must leave the field alone.
Step echo(std::string value, std::optional<std::string> adopt = std::nullopt) {
    return {std::nullopt, std::move(value), std::move(adopt)};
}

TEST(EditedField, IgnoresEchoesAndStaleValuesAndAdoptsTheEnginesOwn) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string shows;
    };
    // In "before the edits", typing "a" and then seeing an older "" from the engine keeps "a". In
    // "dropped", the engine never takes "x", yet its later value "novo" is still adopted.
    const Case cases[] = {
        {"typing ahead of the echoes", {echo(""), type("a"), type("ab"), echo("a"), echo("ab")}, "ab"},
        {"a snapshot from before the edits arrived", {echo(""), type("a"), echo(""), echo("a")}, "a"},
        {"echoes skipped by a newer snapshot", {echo(""), type("a"), type("ab"), type("abc"), echo("abc")}, "abc"},
        {"typing then erasing back to the engine's value",
         {echo(""), type("a"), type(""), echo(""), echo("a"), echo("")},
         ""},
        {"a logout clears the field", {echo(""), type("vpn"), echo("vpn"), echo("", "")}, ""},
        {"the engine's value before any typing", {echo("abc", "abc")}, "abc"},
        {"an edit the engine dropped does not freeze the field",
         {echo(""), type("x"), echo(""), echo("", std::nullopt), echo("novo", "novo")},
         "novo"},
        {"typing before the first snapshot", {type("a"), echo(""), echo("a")}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditedField field;
        std::string shows;
        for (std::size_t at = 0; at < c.steps.size(); ++at) {
            SCOPED_TRACE(at);
            const Step& step = c.steps[at];
            if (step.type) {
                shows = *step.type;
                field.edited(shows);
                continue;
            }
            const auto adopted = field.on_snapshot(*step.engine, shows);
            EXPECT_EQ(adopted, step.adopt);
            if (adopted) shows = *adopted;
        }
        EXPECT_EQ(shows, c.shows);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
