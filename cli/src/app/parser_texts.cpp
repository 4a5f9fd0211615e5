#include "app/parser_texts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/args.h>
#include <fmt/format.h>

namespace ombrivale::cli {
namespace {

template <typename Kind>
bool of_kind(const CLI::Error& error) {
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

// A message CLI11 builds for one kind of error, "{}" standing for the words it fills in, and ours
// with the same words by position. The kind is told by type: CLI11 names some errors after the
// command that raised them.
struct Sentence {
    bool (*is_kind)(const CLI::Error&);
    std::string_view english;
    std::string_view portuguese;
};

// The usage errors a user can meet in our command tree, as CLI11 2.1 spells them.
constexpr Sentence sentences[] = {
    {of_kind<CLI::ExtrasError>, "The following argument was not expected: {}", "argumento não esperado: {0}"},
    {of_kind<CLI::ExtrasError>, "The following arguments were not expected: {}", "argumentos não esperados: {0}"},
    {of_kind<CLI::RequiredError>, "A subcommand is required", "falta o subcomando"},
    {of_kind<CLI::RequiredError>, "{} is required", "falta o argumento {0}"},
    {of_kind<CLI::RequiresError>, "{} requires {}", "{0} só vale com {1}"},
    {of_kind<CLI::ExcludesError>, "{} excludes {}", "{0} não vale junto com {1}"},
    {of_kind<CLI::ArgumentMismatch>, "{}: {} required {} missing", "{0}: falta o valor {2}"},
    {of_kind<CLI::ArgumentMismatch>, "{}: At Most {} required but received {}", "{0}: aceita {1} valor e recebeu {2}"},
    {of_kind<CLI::ConversionError>, "Could not convert: {} = {}", "{0}: valor inválido: {1}"},
};

constexpr std::string_view slot = "{}";

// The fixed parts of a sentence, around its slots.
std::vector<std::string_view> literals_of(std::string_view english) {
    std::vector<std::string_view> literals;
    for (auto at = english.find(slot); at != std::string_view::npos; at = english.find(slot)) {
        literals.push_back(english.substr(0, at));
        english.remove_prefix(at + slot.size());
    }
    literals.push_back(english);
    return literals;
}

// The words that fill the slots of `english` in `message`, or nothing when the message is not
// that sentence.
std::optional<std::vector<std::string>> words_in(std::string_view english, std::string_view message) {
    const auto literals = literals_of(english);
    const std::string_view first = literals.front(), last = literals.back();
    if (literals.size() == 1) return message == english ? std::optional(std::vector<std::string>{}) : std::nullopt;
    if (message.size() < first.size() + last.size() || !message.starts_with(first) || !message.ends_with(last))
        return std::nullopt;
    std::string_view rest = message.substr(first.size(), message.size() - first.size() - last.size());
    std::vector<std::string> words;
    for (std::size_t i = 1; i + 1 < literals.size(); ++i) {
        auto end = rest.find(literals[i]);
        if (end == std::string_view::npos) return std::nullopt;
        words.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + literals[i].size());
    }
    words.emplace_back(rest);
    return words;
}

std::string filled(std::string_view portuguese, const std::vector<std::string>& words) {
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    for (const auto& word : words) args.push_back(word);
    return fmt::vformat(portuguese, args);
}

// A usage error's message in Portuguese; a message CLI11 did not build (ours) comes back as it is.
std::string portuguese_message(const CLI::Error& error) {
    for (const auto& sentence : sentences) {
        if (!sentence.is_kind(error)) continue;
        if (auto words = words_in(sentence.english, error.what())) return filled(sentence.portuguese, *words);
    }
    return error.what();
}

// What the user reads for a usage error: the message, then where the help is, as CLI11 says it.
std::string usage_error_text(const CLI::App* app, const CLI::Error& error) {
    std::string text = portuguese_message(error) + "\n";
    if (const CLI::Option* help = app->get_help_ptr())
        text += "Rode com " + help->get_name() + " para mais informações.\n";
    return text;
}

void translate_command(CLI::App& app) {
    for (CLI::Option* opt : app.get_options())
        if (opt->get_group() == "Options") opt->group("Opções");
    if (CLI::Option* help = app.get_help_ptr()) help->description("Imprime esta ajuda e sai");
    if (CLI::Option* version = app.get_version_ptr()) version->description("Imprime a versão e sai");
    if (app.get_group() == "Subcommands") app.group("Subcomandos");
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) translate_command(*sub);
}

}  // namespace

void use_portuguese(CLI::App& tree) {
    static const std::pair<const char*, const char*> labels[] = {
        {"Usage", "Uso"},
        {"OPTIONS", "OPÇÕES"},
        {"SUBCOMMAND", "SUBCOMANDO"},
        {"SUBCOMMANDS", "SUBCOMANDOS"},
        {"Positionals", "Argumentos"},
        {"REQUIRED", "OBRIGATÓRIO"},
        {"Env", "Variável"},
        {"Needs", "Exige"},
        {"Excludes", "Exclui"},
    };
    for (const auto& [english, portuguese] : labels) tree.get_formatter()->label(english, portuguese);
    tree.failure_message(usage_error_text);
    translate_command(tree);
}

}  // namespace ombrivale::cli
