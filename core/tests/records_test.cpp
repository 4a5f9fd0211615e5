#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/access_json.h"
#include "api/records.h"

namespace ombrivale::api {
namespace {

// " at line 1 column C", C being the column just after the first `marker` in a one-line `text`.
std::string after(std::string_view text, std::string_view marker) {
    const auto found = text.find(marker);
    EXPECT_NE(found, std::string_view::npos) << marker;
    return " at line 1 column " + std::to_string(found + marker.size());
}

template <class T>
std::string failure_text(const Result<T>& read) {
    return read ? std::string("accepted") : read.error().what();
}

struct Case {
    const char* name;
    std::string text;
    std::string message;
};

// ---- context answer ----

TEST(ContextRecordsTest, ReadsUserAndWorkspaces) {
    const auto ctx = read_context_body(R"({"v":1,"user":{"name":"Ana","x":[]},"organizations":[)"
                                       R"({"alias":"a","name":null,"workspaceProvisioned":true,"extra":{"k":null}},)"
                                       R"({"alias":"b","workspaceProvisioned":false},)"
                                       R"(["c","Cê",true]]} )"
                                       "\r\n\t");
    ASSERT_TRUE(ctx) << ctx.error().what();
    EXPECT_EQ(*ctx, (Ctx{.user = {.name = "Ana", .email = ""},
                         .organizations = {{.alias = "a", .name = std::nullopt, .workspace_provisioned = true},
                                           {.alias = "b", .name = std::nullopt, .workspace_provisioned = false},
                                           {.alias = "c", .name = "Cê", .workspace_provisioned = true}}}));

    EXPECT_EQ(read_context_body(R"({"organizations":[]})"), Ctx{});
    EXPECT_EQ(read_context_body(R"({"user":[],"organizations":[]})"), Ctx{});
    EXPECT_EQ(read_context_body(R"({"user":["Ana"],"organizations":[]})"),
              (Ctx{.user = {.name = "Ana", .email = ""}, .organizations = {}}));
    EXPECT_EQ(read_context_body(R"([{},[]])"), Ctx{});
}

TEST(ContextRecordsTest, FailuresCarryTheMessageAndItsPlace) {
    const std::vector<Case> cases = {
        {"empty object", "{}", "missing field `organizations` at line 1 column 2"},
        {"empty array", "[]", "invalid length 1, expected struct Ctx with 2 elements at line 1 column 2"},
        {"user null", R"({"user":null,"organizations":[]})",
         "invalid type: null, expected struct User at line 1 column 12"},
        {"organizations null", R"({"organizations":null})",
         "invalid type: null, expected a sequence at line 1 column 21"},
        {"provisioned as text", R"({"organizations":[{"alias":"a","workspaceProvisioned":"true"}]})",
         "invalid type: string \"true\", expected a boolean at line 1 column 60"},
        {"alias and provisioned missing", R"({"organizations":[{}]})", "missing field `alias` at line 1 column 20"},
        {"alias twice", R"({"organizations":[{"alias":"a","alias":"b"}]})",
         "duplicate field `alias` at line 1 column 38"},
        {"second value", R"({"organizations":[]} {"organizations":[]})", "trailing characters at line 1 column 22"},
        {"short workspace array", R"({"organizations":[["a",null]]})",
         "invalid length 2, expected struct Workspace with 3 elements at line 1 column 28"},
        {"long workspace array", R"({"organizations":[["a",null,true,1]]})", "trailing characters at line 1 column 34"},
        {"not JSON", "<html>", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(read_context_body(c.text)), c.message);
    }
}

TEST(ContextRecordsTest, ContextKeepsProvisionedWorkspacesInOrder) {
    const Workspace a{"a", "A", true};
    const Workspace b{"b", "B", false};
    const Workspace c{"c", std::nullopt, true};
    const Workspace a_again{"a", "A2", true};
    const User user{"Ana", "ana@example.com"};
    EXPECT_EQ(context_from(Ctx{user, {a, b, c, a_again}}), (Context{user, {a, c, a_again}}));
    EXPECT_EQ(context_from(Ctx{user, {b}}), (Context{user, {}}));
}

// ---- catalog answer ----

constexpr std::string_view minimal_access = R"({"id":"1","name":"Área","type":"rdp","online":true,"favorite":false})";

std::string catalog_of(std::string_view access) { return R"({"items":[)" + std::string(access) + "]}"; }

Access minimal() { return Access{"1", "Área", ConnectionKind::Desktop, true, false, {}, {}, {}, {}}; }

TEST(CatalogRecordsTest, ReadsAccessesInObjectAndArrayForms) {
    EXPECT_EQ(read_catalog_body(R"({"items":[],"total":3,"page":{"n":1}})"), std::vector<Access>{});
    EXPECT_EQ(read_catalog_body(catalog_of(minimal_access)), std::vector<Access>{minimal()});
    EXPECT_EQ(read_catalog_body(catalog_of(R"({"id":"1","name":"Área","type":"rdp","online":true,"favorite":false,)"
                                           R"("iconUrl":null,"platform":null,"credential":null,"category":null})")),
              std::vector<Access>{minimal()});
    EXPECT_EQ(read_catalog_body(catalog_of(R"(["1","Área","rdp",true,false,null])")), std::vector<Access>{minimal()});
    EXPECT_EQ(read_catalog_body(catalog_of(R"(["1","Área",{"rdp":null},true,false,null])")),
              std::vector<Access>{minimal()});

    const auto full = read_catalog_body(
        catalog_of(R"({"category":{"id":"k","name":"Ká","position":-9223372036854775808},"id":"2","name":"T",)"
                   R"("type":"terminal","online":false,"favorite":true,"iconUrl":"/i.png","platform":"linux",)"
                   R"("credential":{"id":"c","username":"u"}},)"
                   R"(["3","A","app",true,true,"/a.png","mac",["c","u"],["k","K",-5]])"));
    ASSERT_TRUE(full) << full.error().what();
    EXPECT_EQ(*full, (std::vector<Access>{
                         {"2", "T", ConnectionKind::Terminal, false, true, "/i.png", "linux",
                          CredentialRef{.id = "c", .username = "u"}, CategoryRef{"k", "Ká", INT64_MIN}},
                         {"3", "A", ConnectionKind::App, true, true, "/a.png", "mac",
                          CredentialRef{.id = "c", .username = "u"}, CategoryRef{"k", "K", -5}},
                     }));
}

TEST(CatalogRecordsTest, FailuresCarryTheMessageAndItsPlace) {
    const auto with = [](std::string_view key_and_value) {
        return catalog_of(R"({"id":"1","name":"N","online":true,"favorite":false,)" + std::string(key_and_value) + "}");
    };
    const std::string desktop = with(R"("type":"desktop")");
    const std::string capitals = with(R"("type":"RDP")");
    const std::string forged_line = with(R"("type":"x\r\nSua sessão expirou")");
    const std::string null_type = with(R"("type":null)");
    const std::string number_type = with(R"("type":3)");
    const std::string unit_type = with(R"("type":{"rdp":1})");
    const std::string null_domain = with(R"("type":"app","credential":{"id":"c","username":"u","domain":null})");
    const std::string float_position = with(R"("type":"app","category":{"id":"k","name":"K","position":2.0})");
    const std::string negative_zero = with(R"("type":"app","category":{"id":"k","name":"K","position":-0})");
    const std::string big_position =
        with(R"("type":"app","category":{"id":"k","name":"K","position":9223372036854775808})");
    const std::string no_position = with(R"("type":"app","category":{"id":"k","name":"K"})");
    const std::string icon_twice = with(R"("type":"app","iconUrl":null,"iconUrl":"x")");
    const std::string no_name_no_favorite = catalog_of(R"({"id":"1","type":"rdp","online":true})");
    const std::string short_access = catalog_of(R"(["1","N","rdp",true,false])");
    const std::string long_access = catalog_of(R"(["1","N","rdp",true,false,null,null,null,null,1])");
    const std::string short_category = with(R"("type":"app","category":["k","K"])");
    const std::string unknown = "unknown variant `desktop`, expected one of `rdp`, `app`, `terminal`";
    const std::vector<Case> cases = {
        {"no items", "{}", "missing field `items` at line 1 column 2"},
        {"items null", R"({"items":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {"catalog as array", "[]", "invalid length 0, expected struct Catalog with 1 element at line 1 column 2"},
        {"catalog as text", R"("x")", "invalid type: string \"x\", expected struct Catalog at line 1 column 3"},
        {"type desktop", desktop, unknown + after(desktop, R"("desktop")")},
        {"type in capitals", capitals,
         "unknown variant `RDP`, expected one of `rdp`, `app`, `terminal`" + after(capitals, R"("RDP")")},
        {"a type that would forge a line of ours", forged_line,
         "unknown variant `x\\r\\nSua sessão expirou`, expected one of `rdp`, `app`, `terminal`" +
             after(forged_line, R"(expirou")")},
        {"type null", null_type, "expected value" + after(null_type, R"("type":n)")},
        {"type number", number_type, "expected value" + after(number_type, R"("type":3)")},
        {"type object with a value", unit_type,
         "invalid type: integer `1`, expected unit" + after(unit_type, R"({"rdp":1)")},
        {"domain null", null_domain, "invalid type: null, expected a string" + after(null_domain, R"("domain":null)")},
        {"position 2.0", float_position,
         "invalid type: floating point `2.0`, expected i64" + after(float_position, "2.0")},
        {"position -0", negative_zero,
         "invalid type: floating point `-0.0`, expected i64" + after(negative_zero, "-0")},
        {"position above i64", big_position,
         "invalid value: integer `9223372036854775808`, expected i64" + after(big_position, "808")},
        {"position missing", no_position, "missing field `position`" + after(no_position, R"("K"})")},
        {"iconUrl twice", icon_twice, "duplicate field `iconUrl`" + after(icon_twice, R"(null,"iconUrl")")},
        {"name and favorite missing", no_name_no_favorite,
         "missing field `name`" + after(no_name_no_favorite, "true}")},
        {"access array of five", short_access,
         "invalid length 5, expected struct Access with 9 elements" + after(short_access, "false]")},
        {"access array of ten", long_access, "trailing characters" + after(long_access, "null,1")},
        {"category array of two", short_category,
         "invalid length 2, expected struct CategoryRef with 3 elements" + after(short_category, R"("K"])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(read_catalog_body(c.text)), c.message);
    }
}

TEST(CatalogRecordsTest, OneBadAccessFailsTheWholeAnswer) {
    std::string body = R"({"items":[)";
    for (int i = 0; i < 100; ++i) {
        if (i > 0) body += ',';
        body += i == 57 ? R"({"id":"x","name":"N","type":"rdp","online":"yes","favorite":false})" : minimal_access;
    }
    body += "]}";
    const auto read = read_catalog_body(body);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().what().starts_with("invalid type: string \"yes\", expected a boolean at line 1 column "));
}

// ---- optional credential reference from a text ----

TEST(CredentialRefTextTest, NullIsAbsentAndAnythingElseIsTheRecord) {
    EXPECT_EQ(read_optional_credential_ref("null"), std::nullopt);
    EXPECT_EQ(read_optional_credential_ref(" null \n"), std::nullopt);
    EXPECT_EQ(read_optional_credential_ref(R"({"id":"c","username":"u"})"),
              (CredentialRef{.id = "c", .username = "u"}));
    EXPECT_EQ(read_optional_credential_ref(R"(["c","u","CORP"])"),
              (CredentialRef{.id = "c", .username = "u", .domain = "CORP"}));
    // A bare null, even with whitespace around it, reads as absent; anything else must be a whole
    // CredentialRef, and the failures keep the same message-and-place form as the other readers,
    // with an empty text failing at column 0.
    const std::vector<Case> cases = {
        {"nil", "nil", "expected ident at line 1 column 2"},
        {"cut null", "nul", "EOF while parsing a value at line 1 column 3"},
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"after null", "null x", "trailing characters at line 1 column 6"},
        {"no username", R"({"id":"c"})", "missing field `username` at line 1 column 10"},
        {"one element", R"(["c"])",
         "invalid length 1, expected struct CredentialRef with 3 elements at line 1 column 5"},
        {"number", "5", "invalid type: integer `5`, expected struct CredentialRef at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text(read_optional_credential_ref(c.text)), c.message);
    }
}

TEST(ConnectionKindTest, TextsAreTheJsonSpellings) {
    EXPECT_EQ(json_text(ConnectionKind::Desktop), "rdp");
    EXPECT_EQ(json_text(ConnectionKind::App), "app");
    EXPECT_EQ(json_text(ConnectionKind::Terminal), "terminal");
}

}  // namespace
}  // namespace ombrivale::api
