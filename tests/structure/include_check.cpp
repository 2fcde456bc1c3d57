// include_check: the whole tree's include rule, checked against what the
// compiler really read.
//
// The build gives every library its own include root and only the roots of
// what it links, so an include of a library it does not link does not
// compile. What the include path cannot stop is a quoted include that climbs
// out of its folder ("../../other/x.h"). This check closes that gap and
// states the layer rules: it takes the dependency records the compiler wrote
// for every object of the build (ninja's deps log) or for one object (a
// depfile), finds the library that owns each header of the source tree, and
// refuses
//   - a header owned by a library that the object's target neither is nor
//     sees through its links (its own links and their public links), and
//   - a link across the layers of the layer table: a target in a product
//     folder may link only its own row's folder and the rows the table names.
//
//   include_check --targets FILE --layers FILE --source-dir DIR --build-dir DIR
//                 (--deps FILE | --object-of TARGET --depfile FILE)
//
// The targets file is written by CMake at configure time: one line a target,
//   name TAB type TAB source folder TAB include roots TAB links TAB public links
// with ';' between list items, the link lists as CMake keeps them (a private
// link of a static library appears among its public links as
// $<LINK_ONLY:name>: linked, but its headers are not passed on).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Target {
    std::string name;
    std::string type;
    fs::path sourceDir;
    std::vector<fs::path> includeRoots;
    std::vector<std::string> links;
    std::vector<std::string> publicLinks;  // passed on with their headers
    std::vector<std::string> linkOnly;     // linked, headers not passed on
};

struct LayerRow {
    std::string folder;                // relative to the source tree
    std::vector<std::string> mayLink;  // other rows' folders
};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    int depth = 0;  // ';' inside a generator expression does not split
    for (char c : text) {
        if (c == ';' && depth == 0) {
            if (!item.empty()) {
                out.push_back(item);
            }
            item.clear();
            continue;
        }
        if (c == '<' && !item.empty() && item.back() == '$') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        }
        item += c;
    }
    if (!item.empty()) {
        out.push_back(item);
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        out.push_back(field);
    }
    return out;
}

fs::path Normal(const fs::path& path) {
    return path.lexically_normal();
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

std::size_t Depth(const fs::path& path) {
    return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
}

// Calls `each` with every line of the file; false when it cannot be read.
bool ForEachLine(const fs::path& file, const std::function<void(const std::string&)>& each) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "include_check: cannot read " << file << "\n";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        each(line);
    }
    return true;
}

class Tree {
public:
    Tree(fs::path sourceDir, fs::path buildDir)
        : sourceDir_(Normal(sourceDir)), buildDir_(Normal(buildDir)) {}

    bool ReadTargets(const fs::path& file) {
        return ForEachLine(file, [this](const std::string& line) {
            std::vector<std::string> fields = SplitTabs(line);
            fields.resize(6);
            if (fields[0].empty()) {
                return;
            }
            Target t;
            t.name = fields[0];
            t.type = fields[1];
            t.sourceDir = Normal(fields[2]);
            for (const std::string& root : SplitList(fields[3])) {
                if (root.find("$<") == std::string::npos) {
                    t.includeRoots.push_back(Normal(root));
                }
            }
            t.links = SplitList(fields[4]);
            for (const std::string& link : SplitList(fields[5])) {
                static const std::string kLinkOnly = "$<LINK_ONLY:";
                if (link.rfind(kLinkOnly, 0) == 0 && link.back() == '>') {
                    t.linkOnly.push_back(
                        link.substr(kLinkOnly.size(), link.size() - kLinkOnly.size() - 1));
                } else {
                    t.publicLinks.push_back(link);
                }
            }
            targets_[t.name] = t;
        });
    }

    bool ReadLayers(const fs::path& file) {
        return ForEachLine(file, [this](const std::string& text) {
            const std::string line = text.substr(0, text.find('#'));
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) {
                return;
            }
            LayerRow row;
            std::istringstream folder(line.substr(0, colon));
            folder >> row.folder;
            std::istringstream rest(line.substr(colon + 1));
            std::string other;
            while (rest >> other) {
                row.mayLink.push_back(other);
            }
            if (row.folder == "unchecked") {
                for (const std::string& folder : row.mayLink) {
                    unchecked_.push_back(sourceDir_ / folder);
                }
            } else if (!row.folder.empty()) {
                rows_.push_back(row);
            }
        });
    }

    // The targets that own a path: those whose include root or source folder
    // is its longest enclosing folder.
    std::vector<std::string> Owners(const fs::path& path) const {
        std::vector<std::string> owners;
        std::size_t best = 0;
        auto consider = [&](const std::string& name, const fs::path& folder) {
            if (!IsWithin(path, folder)) {
                return;
            }
            const std::size_t depth = Depth(folder);
            if (depth > best) {
                best = depth;
                owners.clear();
            }
            if (depth == best && std::find(owners.begin(), owners.end(), name) == owners.end()) {
                owners.push_back(name);
            }
        };
        for (const auto& [name, t] : targets_) {
            consider(name, t.sourceDir);
            for (const fs::path& root : t.includeRoots) {
                consider(name, root);
            }
        }
        return owners;
    }

    // The targets whose headers `name` sees: itself, what it links, and what
    // those pass on through their public links.
    std::set<std::string> Seen(const std::string& name) const {
        std::set<std::string> seen{name};
        std::vector<std::string> todo;
        if (const Target* t = Find(name)) {
            todo = t->links;
            todo.insert(todo.end(), t->publicLinks.begin(), t->publicLinks.end());
        }
        while (!todo.empty()) {
            const std::string next = todo.back();
            todo.pop_back();
            if (!seen.insert(next).second) {
                continue;
            }
            if (const Target* t = Find(next)) {
                todo.insert(todo.end(), t->publicLinks.begin(), t->publicLinks.end());
            }
        }
        return seen;
    }

    // Every target that `name` links, directly or through the links of what
    // it links, with the path of links to each.
    std::map<std::string, std::string> Linked(const std::string& name) const {
        std::map<std::string, std::string> via;
        std::vector<std::pair<std::string, std::string>> todo{{name, name}};
        while (!todo.empty()) {
            const auto [next, path] = todo.back();
            todo.pop_back();
            const Target* t = Find(next);
            if (t == nullptr) {
                continue;
            }
            std::vector<std::string> all = t->links;
            all.insert(all.end(), t->publicLinks.begin(), t->publicLinks.end());
            all.insert(all.end(), t->linkOnly.begin(), t->linkOnly.end());
            for (const std::string& link : all) {
                if (Find(link) != nullptr && link != name &&
                    via.emplace(link, path + " -> " + link).second) {
                    todo.emplace_back(link, path + " -> " + link);
                }
            }
        }
        return via;
    }

    const LayerRow* RowOf(const std::string& name) const {
        const Target* t = Find(name);
        if (t == nullptr) {
            return nullptr;
        }
        const LayerRow* best = nullptr;
        for (const LayerRow& row : rows_) {
            if (IsWithin(t->sourceDir, sourceDir_ / row.folder) &&
                (best == nullptr || Depth(row.folder) > Depth(best->folder))) {
                best = &row;
            }
        }
        return best;
    }

    // Whether the include rule leaves the target's own objects alone (the
    // tests share helpers between their folders).
    bool Unchecked(const std::string& name) const {
        const Target* t = Find(name);
        return t != nullptr &&
               std::any_of(unchecked_.begin(), unchecked_.end(),
                           [&](const fs::path& folder) { return IsWithin(t->sourceDir, folder); });
    }

    const Target* Find(const std::string& name) const {
        const auto it = targets_.find(name);
        return it == targets_.end() ? nullptr : &it->second;
    }

    // A path as the compiler wrote it, relative ones taken from the build
    // folder (where the compiler ran).
    fs::path Resolve(const std::string& written) const {
        const fs::path path(written);
        return Normal(path.is_absolute() ? path : buildDir_ / path);
    }

    bool InSourceTree(const fs::path& path) const {
        return IsWithin(path, sourceDir_) && !IsWithin(path, buildDir_);
    }

    std::string Relative(const fs::path& path) const {
        return path.lexically_relative(sourceDir_).string();
    }

    const std::map<std::string, Target>& targets() const { return targets_; }
    const std::vector<LayerRow>& rows() const { return rows_; }

private:
    fs::path sourceDir_;
    fs::path buildDir_;
    std::map<std::string, Target> targets_;
    std::vector<LayerRow> rows_;
    std::vector<fs::path> unchecked_;
};

class Checker {
public:
    explicit Checker(const Tree& tree) : tree_(tree) {}

    // One object's headers against its target's links: `paths` as the
    // compiler wrote them, the source first.
    void CheckObject(const std::string& target, const std::vector<std::string>& paths) {
        if (tree_.Find(target) == nullptr || tree_.Unchecked(target)) {
            return;  // a try-compile, or a target the rule leaves alone
        }
        ++objects_;
        checked_.insert(target);
        auto seenIt = seen_.find(target);
        if (seenIt == seen_.end()) {
            seenIt = seen_.emplace(target, tree_.Seen(target)).first;
        }
        // The first path is the source itself, which the build compiles as
        // part of the target whatever folder it lies in.
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const std::string& written = paths[i];
            const std::vector<std::string>& owners = OwnersOf(written);
            if (owners.empty()) {
                continue;
            }
            const bool allowed =
                std::any_of(owners.begin(), owners.end(),
                            [&](const std::string& o) { return seenIt->second.count(o) != 0; });
            if (!allowed) {
                std::string names;
                for (const std::string& o : owners) {
                    names += (names.empty() ? "" : " or ") + o;
                }
                Fail(target + " includes " + tree_.Relative(tree_.Resolve(written)) + " of " +
                     names + ", which it does not link");
            }
        }
    }

    // Every product target's links (or only `only`'s) against the layer
    // table.
    void CheckLayers(const std::string& only = {}) {
        for (const auto& [name, target] : tree_.targets()) {
            if (!only.empty() && name != only) {
                continue;
            }
            const LayerRow* row = tree_.RowOf(name);
            if (row == nullptr) {
                continue;  // tests, the test kit, tools, benchmarks link what they need
            }
            for (const auto& [linked, path] : tree_.Linked(name)) {
                const LayerRow* other = tree_.RowOf(linked);
                if (other == row) {
                    continue;
                }
                const bool allowed =
                    other != nullptr && std::find(row->mayLink.begin(), row->mayLink.end(),
                                                  other->folder) != row->mayLink.end();
                if (!allowed) {
                    Fail(name + " (" + row->folder + ") links " + linked + " (" +
                         (other != nullptr ? other->folder : "no product folder") +
                         "), which its layer may not: " + path);
                }
            }
        }
    }

    // Every library of a product folder must have been compiled: a check of
    // a build that made nothing proves nothing.
    void CheckEveryLibraryCompiled() {
        for (const auto& [name, target] : tree_.targets()) {
            const bool compiled = target.type == "STATIC_LIBRARY" ||
                                  target.type == "SHARED_LIBRARY" ||
                                  target.type == "MODULE_LIBRARY";
            if (compiled && tree_.RowOf(name) != nullptr && checked_.count(name) == 0) {
                Fail(name + " has no dependency records: build the whole tree before this check");
            }
        }
    }

    int Finish() const {
        std::cout << "include_check: " << objects_ << " objects of " << checked_.size()
                  << " targets, " << failures_ << " faults\n";
        return failures_ == 0 ? 0 : 1;
    }

private:
    // The owners of a path as the compiler wrote it; none outside the source
    // tree.
    const std::vector<std::string>& OwnersOf(const std::string& written) {
        auto it = owners_.find(written);
        if (it == owners_.end()) {
            const fs::path path = tree_.Resolve(written);
            it = owners_
                     .emplace(written, tree_.InSourceTree(path) ? tree_.Owners(path)
                                                                : std::vector<std::string>())
                     .first;
        }
        return it->second;
    }

    void Fail(const std::string& text) {
        ++failures_;
        std::cout << "include_check: " << text << "\n";
    }

    const Tree& tree_;
    std::map<std::string, std::set<std::string>> seen_;
    std::unordered_map<std::string, std::vector<std::string>> owners_;
    std::set<std::string> checked_;
    int objects_ = 0;
    int failures_ = 0;
};

std::string TargetOfObject(const std::string& object) {
    // <folder>/CMakeFiles/<target>.dir/<source>.o
    const std::string marker = "CMakeFiles/";
    const std::size_t at = object.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + marker.size();
    const std::size_t end = object.find(".dir/", begin);
    return end == std::string::npos ? std::string() : object.substr(begin, end - begin);
}

// ninja -t deps: "object: #deps N, deps mtime T (VALID)" then one indented
// path a line, then an empty line.
void CheckDepsLog(std::istream& in, Checker& checker) {
    std::string line;
    std::string target;
    std::vector<std::string> paths;
    auto flush = [&] {
        if (!target.empty()) {
            checker.CheckObject(target, paths);
        }
        target.clear();
        paths.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
        } else if (line[0] == ' ') {
            paths.push_back(line.substr(line.find_first_not_of(' ')));
        } else {
            flush();
            target = TargetOfObject(line.substr(0, line.find(": #deps")));
        }
    }
    flush();
}

// A make-style depfile: "object: path path \<newline> path ...".
std::vector<std::string> ReadDepfile(std::istream& in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> paths;
    std::string word;
    bool afterColon = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == ' ')) {
            if (text[i + 1] == ' ') {
                word += ' ';
            }
            ++i;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!word.empty()) {
                if (!afterColon && word.back() == ':') {
                    afterColon = true;
                } else if (afterColon) {
                    paths.push_back(word);
                }
            }
            word.clear();
            continue;
        }
        word += c;
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) {
        options[argv[i]] = argv[i + 1];
    }
    for (const char* required : {"--targets", "--layers", "--source-dir", "--build-dir"}) {
        if (options.count(required) == 0) {
            std::cerr << "usage: include_check --targets FILE --layers FILE --source-dir DIR "
                         "--build-dir DIR (--deps FILE | --object-of TARGET --depfile FILE)\n";
            return 2;
        }
    }
    Tree tree(options["--source-dir"], options["--build-dir"]);
    if (!tree.ReadTargets(options["--targets"]) || !tree.ReadLayers(options["--layers"])) {
        return 2;
    }
    Checker checker(tree);
    if (options.count("--deps") != 0) {
        std::ifstream in(options["--deps"]);
        if (!in) {
            std::cerr << "include_check: cannot read " << options["--deps"] << "\n";
            return 2;
        }
        CheckDepsLog(in, checker);
        checker.CheckEveryLibraryCompiled();
        checker.CheckLayers();
    } else if (options.count("--object-of") != 0 && options.count("--depfile") != 0) {
        std::ifstream in(options["--depfile"]);
        if (!in) {
            std::cerr << "include_check: cannot read " << options["--depfile"] << "\n";
            return 2;
        }
        checker.CheckObject(options["--object-of"], ReadDepfile(in));
        checker.CheckLayers(options["--object-of"]);
    } else {
        std::cerr << "include_check: give --deps or --object-of with --depfile\n";
        return 2;
    }
    return checker.Finish();
}
