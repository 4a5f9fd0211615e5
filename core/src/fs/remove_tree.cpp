#include "fs/remove_tree.h"

#include <system_error>

namespace ombrivale::fs {

namespace {

bool is_folder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::directory;
}

void make_writable(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
}

}  // namespace

// A tree extracted from an image may hold read-only folders, whose entries cannot be removed until
// the folder is writable again. Each folder is made writable before the walk enters it.
void remove_tree(const std::filesystem::path& path) {
    std::error_code error;
    if (is_folder(path)) {
        make_writable(path);
        for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end;
             it.increment(error)) {
            if (is_folder(it->path())) make_writable(it->path());
        }
    }
    std::filesystem::remove_all(path, error);
}

}  // namespace ombrivale::fs
