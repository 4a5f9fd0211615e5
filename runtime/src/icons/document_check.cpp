#include "icons/document_check.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "icons/bitmap_sizes.h"
#include "icons/css_references.h"
#include "icons/data_url.h"

namespace ombrivale::runtime::icons {

namespace {

// The media types under which the image loader picks the reader of each format.
bool names_format(std::string_view media_type, BitmapFormat format) {
    switch (format) {
        case BitmapFormat::png: return media_type == "image/png";
        case BitmapFormat::jpeg: return media_type == "image/jpeg";
        case BitmapFormat::gif: return media_type == "image/gif";
        case BitmapFormat::ico: return media_type == "image/x-icon" || media_type == "image/vnd.microsoft.icon";
    }
    return false;
}

bool fits(PixelSize size) {
    constexpr std::uint32_t max_side = max_bitmap_side;
    return size.width >= 1 && size.height >= 1 && size.width <= max_side && size.height <= max_side;
}

std::string_view view(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// The parser hands an entity the text of its declaration as written (`orig`), which freeing the
// entity as a node leaves behind.
struct EntityFree {
    void operator()(xmlEntityPtr entity) const {
        xmlFree(const_cast<xmlChar*>(entity->orig));
        entity->orig = nullptr;
        xmlFreeNode(reinterpret_cast<xmlNodePtr>(entity));
    }
};
using Entity = std::unique_ptr<xmlEntity, EntityFree>;

struct ParserFree {
    void operator()(xmlParserCtxtPtr parser) const {
        if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
};
using Parser = std::unique_ptr<xmlParserCtxt, ParserFree>;

// One reading of a document, through the parser's callbacks, which are the renderer's own: general
// entities declared in the document and nothing else (no external or parameter entities), and a
// parameter entity looked up among the general ones, as the renderer has them. A name declared twice
// is refused rather than guessed at: the renderer's table keeps the second, yet it draws the first.
class Scan {
public:
    bool run(std::string_view document) {
        static const bool initialized = (xmlInitParser(), true);  // once, before any thread parses
        (void)initialized;
        xmlSAXHandler handler{};
        handler.getEntity = get_entity;
        handler.getParameterEntity = get_entity;
        handler.entityDecl = entity_declared;
        handler.unparsedEntityDecl = unparsed_entity_declared;
        handler.startElementNs = element_started;
        handler.endElementNs = element_ended;
        handler.characters = text;
        handler.cdataBlock = text;
        handler.processingInstruction = instruction;
        handler.serror = error;
        handler.initialized = XML_SAX2_MAGIC;
        // The whole document at once: read from a stream in pieces, as the renderer reads it, a long
        // attribute (a data: URL) is read again from its start for every piece, 2 ms for 32 KB.
        if (document.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
        const Parser parser(xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr));
        if (!parser) return false;
        xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES);
        parser->replaceEntities = 1;
        const bool parsed = xmlParseChunk(parser.get(), document.data(), static_cast<int>(document.size()), 1) == 0;
        return parsed && parser->wellFormed != 0 && !refused_;
    }

private:
    struct OpenElement {
        bool text = false;
        // A style element's text so far.
        std::optional<std::string> style;
    };

    static Scan& of(void* context) { return *static_cast<Scan*>(context); }

    // The parser looks an entity up once for its declaration and once for every expansion, each
    // time before it reads the entity's text. Past the limit the entity is not found: the document
    // is refused by then, and the parser spells nothing more.
    static xmlEntityPtr get_entity(void* context, const xmlChar* name) {
        Scan& scan = of(context);
        const auto found = scan.entities_.find(view(name));
        if (found == scan.entities_.end()) return nullptr;
        const auto length = static_cast<std::size_t>(found->second->length);
        if (length > max_entity_text - scan.entity_text_) {
            scan.refuse();
            return nullptr;
        }
        scan.entity_text_ += length;
        return found->second.get();
    }

    static void entity_declared(void* context, const xmlChar* name, int type, const xmlChar*, const xmlChar*,
                                xmlChar* content) {
        if (type != XML_INTERNAL_GENERAL_ENTITY) return;
        Scan& scan = of(context);
        Entity entity(xmlNewEntity(nullptr, name, type, nullptr, nullptr, content));
        if (!entity || !scan.entities_.try_emplace(std::string(view(name)), std::move(entity)).second) scan.refuse();
    }

    static void unparsed_entity_declared(void* context, const xmlChar* name, const xmlChar* public_id,
                                         const xmlChar* system_id, const xmlChar*) {
        entity_declared(context, name, XML_INTERNAL_GENERAL_ENTITY, public_id, system_id, nullptr);
    }

    // Every attribute may name a URL, as itself or in CSS; a style element's text is read once whole.
    static void element_started(void* context, const xmlChar* local_name, const xmlChar*, const xmlChar*, int,
                                const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
        Scan& scan = of(context);
        for (int index = 0; index < attribute_count && !scan.refused_; ++index) {
            const xmlChar** attribute = attributes + 5 * index;  // name, prefix, namespace, value, its end
            const std::string_view value(reinterpret_cast<const char*>(attribute[3]),
                                         static_cast<std::size_t>(attribute[4] - attribute[3]));
            scan.count(embedded_cost(value));
            scan.read_css(value);
        }
        const std::string_view name = view(local_name);
        if (name == "tref") scan.refuse();
        const bool in_text = !scan.open_.empty() && scan.open_.back().text;
        scan.open_.push_back({.text = in_text || name == "text",
                              .style = name == "style" ? std::optional<std::string>(std::in_place) : std::nullopt});
    }

    static void element_ended(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Scan& scan = of(context);
        if (scan.open_.empty()) return;
        const std::optional<std::string> style = std::move(scan.open_.back().style);
        scan.open_.pop_back();
        if (style) scan.read_css(*style);
    }

    // An element's own text, which arrives in pieces and around child elements: counted within a
    // text element, kept for a style element (the renderer skips the text of a style element's
    // children, as here).
    static void text(void* context, const xmlChar* characters, int length) {
        Scan& scan = of(context);
        if (scan.refused_ || scan.open_.empty()) return;
        const std::string_view piece(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length));
        OpenElement& element = scan.open_.back();
        if (element.text) scan.count_characters(piece);
        if (element.style) element.style->append(piece);
    }

    static void instruction(void* context, const xmlChar* target, const xmlChar*) {
        if (view(target) == "xml-stylesheet") of(context).refuse();
    }

    // The renderer gives up on a document at any error the parser reports, even one it reads past.
    static void error(void* context, xmlErrorPtr) { of(context).refuse(); }

    // CSS can name a URL only with a quote or an opening bracket.
    void read_css(std::string_view css) {
        if (refused_ || css.find_first_of("\"'(") == std::string_view::npos) return;
        std::size_t named = 0;
        for (const std::string& reference : css_references(css)) {
            if (!is_data_url(reference)) continue;
            count(embedded_cost(reference));
            named += data_schemes_in(url_text(reference));
        }
        if (data_schemes_in(css_unescaped(css)) > named) refuse();
    }

    void count(const std::optional<EmbeddedCost>& cost) {
        if (!cost || cost->pixels > max_embedded_pixels - pixels_ ||
            cost->png_metadata_bytes > max_png_metadata_bytes - png_metadata_bytes_) {
            refuse();
            return;
        }
        pixels_ += cost->pixels;
        png_metadata_bytes_ += cost->png_metadata_bytes;
    }

    // Characters, not bytes: every byte that does not continue a UTF-8 sequence begins one.
    void count_characters(std::string_view piece) {
        characters_ += static_cast<std::size_t>(
            std::ranges::count_if(piece, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        if (characters_ > max_text_characters) refuse();
    }

    // The parse goes on to the end: stopping it would free the text the callbacks still read.
    void refuse() { refused_ = true; }

    std::map<std::string, Entity, std::less<>> entities_;
    std::vector<OpenElement> open_;
    std::uint64_t pixels_ = 0;
    std::size_t png_metadata_bytes_ = 0;
    std::size_t entity_text_ = 0;
    std::size_t characters_ = 0;
    bool refused_ = false;
};

}  // namespace

std::optional<EmbeddedCost> embedded_cost(std::string_view reference) {
    if (!is_data_url(reference)) return EmbeddedCost{};
    const std::optional<DataUrl> url = decode_data_url(reference);
    if (!url) return std::nullopt;
    const std::optional<WholeBitmap> bitmap = whole_bitmap(url->bytes);
    if (!bitmap || !names_format(url->media_type, bitmap->format)) return std::nullopt;
    const std::optional<std::vector<PixelSize>> sizes = pixel_sizes(bitmap->format, url->bytes);
    if (!sizes || !std::ranges::all_of(*sizes, fits)) return std::nullopt;
    EmbeddedCost cost{.png_metadata_bytes = bitmap->png_metadata_bytes};
    for (const PixelSize size : *sizes) cost.pixels += std::uint64_t{size.width} * size.height;
    return cost;
}

bool document_accepted(std::string_view document) { return Scan().run(document); }

}  // namespace ombrivale::runtime::icons
