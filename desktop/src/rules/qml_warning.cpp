#include "rules/qml_warning.h"

namespace ombrivale::desktop {

namespace {

// "qrc:/Ombrivale/Main.qml:20:5: ..." as the engine writes its errors; "<Unknown File>" where
// the engine knows no document (code run from a timer or a callback).
bool begins_with_qml_location(std::string_view text) {
    if (text.starts_with("<Unknown File>")) return true;
    const std::string_view first_word = text.substr(0, text.find_first_of(" \t\n"));
    const auto document = first_word.find(".qml:");
    const auto line = document + std::string_view(".qml:").size();
    return document != std::string_view::npos && line < first_word.size() && first_word[line] >= '0' &&
           first_word[line] <= '9';
}

}  // namespace

bool is_qml_warning(const LoggedMessage& message) {
    if (!message.warning) return false;
    return message.category == "qml" || message.category == "js" || message.file.ends_with(".qml") ||
           begins_with_qml_location(message.text);
}

}  // namespace ombrivale::desktop
