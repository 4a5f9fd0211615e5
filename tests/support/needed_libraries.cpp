#include "support/needed_libraries.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace ombrivale::testing {
namespace {

// A 64-bit ELF file, read field by field at file offsets (a program with its debugging information
// is large, and only its headers are read).
class ElfImage {
public:
    explicit ElfImage(const std::filesystem::path& program) : in_(program, std::ios::binary) {}

    template <class T>
    std::optional<T> at(std::uint64_t offset) {
        T value;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        if (!in_.read(reinterpret_cast<char*>(&value), sizeof value)) return std::nullopt;
        return value;
    }

    std::string text_at(std::uint64_t offset) {
        std::string text;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        std::getline(in_, text, '\0');
        return text;
    }

private:
    std::ifstream in_;
};

// The file offset of an address the program is loaded at, through the segment that holds it.
std::optional<std::uint64_t> file_offset(const std::vector<Elf64_Phdr>& segments, std::uint64_t address) {
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz)
            return segment.p_offset + (address - segment.p_vaddr);
    return std::nullopt;
}

}  // namespace

std::vector<std::string> needed_libraries(const std::filesystem::path& program) {
    ElfImage image(program);
    const auto header = image.at<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << program << " is not a 64-bit ELF file";
        return {};
    }
    std::vector<Elf64_Phdr> segments;
    for (unsigned i = 0; i < header->e_phnum; ++i)
        if (const auto segment = image.at<Elf64_Phdr>(header->e_phoff + std::uint64_t{i} * header->e_phentsize))
            segments.push_back(*segment);

    std::vector<std::uint64_t> names;  // offsets into the string table
    std::optional<std::uint64_t> strings;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC) continue;
        for (std::uint64_t at = segment.p_offset; at < segment.p_offset + segment.p_filesz; at += sizeof(Elf64_Dyn)) {
            const auto entry = image.at<Elf64_Dyn>(at);
            if (!entry || entry->d_tag == DT_NULL) break;
            if (entry->d_tag == DT_NEEDED) names.push_back(entry->d_un.d_val);
            if (entry->d_tag == DT_STRTAB) strings = file_offset(segments, entry->d_un.d_ptr);
        }
    }
    if (!strings) {
        ADD_FAILURE() << program << " has no dynamic string table";
        return {};
    }
    std::vector<std::string> needed;
    for (const std::uint64_t name : names) needed.push_back(image.text_at(*strings + name));
    return needed;
}

}  // namespace ombrivale::testing
