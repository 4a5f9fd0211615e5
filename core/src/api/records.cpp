/*
 * Reads the service's context answer into `Ctx` through field tables, then narrows it with
 * `context_from` to the user and the workspaces marked provisioned. `read_context_body` does the
 * parsing, and `context_from` takes the parsed `Ctx` by value and moves workspaces out of it.
 */
#include "api/records.h"

#include "json/document.h"
#include "json/record.h"

namespace ombrivale::api {

namespace {

// Both members may be missing, leaving empty texts.
constexpr auto user_fields = json::record("User", json::field("name", &User::name, json::defaulted),
                                          json::field("email", &User::email, json::defaulted));

// All three members are required; a workspace without "workspaceProvisioned" fails the whole body.
constexpr auto workspace_fields = json::record("Workspace", json::field("alias", &Workspace::alias),
                                               json::field("name", &Workspace::name),
                                               json::field("workspaceProvisioned", &Workspace::workspace_provisioned));

// A missing user leaves an empty `User`, but a missing "organizations" fails.
constexpr auto ctx_fields = json::record("Ctx", json::field("user", &Ctx::user, json::defaulted),
                                         json::field("organizations", &Ctx::organizations));

}  // namespace

json::Status read_json(json::Reader& in, User& out) { return json::read_record(in, out, user_fields); }
json::Status read_json(json::Reader& in, Workspace& out) { return json::read_record(in, out, workspace_fields); }
json::Status read_json(json::Reader& in, Ctx& out) { return json::read_record(in, out, ctx_fields); }

Result<Ctx> read_context_body(std::string_view body) { return json::read_document<Ctx>(body); }

// Example: organizations a (true), b (false), c (true) give workspaces [a, c] in that order. Kept
// entries are moved, so `ctx` is left hollow.
Context context_from(Ctx ctx) {
    Context context{std::move(ctx.user), {}};
    for (Workspace& workspace : ctx.organizations) {
        if (workspace.workspace_provisioned) context.workspaces.push_back(std::move(workspace));
    }
    return context;
}

}  // namespace ombrivale::api
