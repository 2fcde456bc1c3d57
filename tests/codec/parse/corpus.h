// Test helper: the MPEG-4 visual corpus made by make_corpus.sh from the case
// table corpus_cases.txt (paths given by the build).
#pragma once

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pv::codec::test {

struct CorpusCase {
    std::string name;
    std::string path;
};

// Test names show the case name only.
inline void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::vector<CorpusCase> LoadCorpusCases() {
    std::vector<CorpusCase> cases;
    std::ifstream in(PV_CODEC_CASES);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name[0] == '#') {
            continue;
        }
        cases.push_back({name, std::string(PV_CODEC_CORPUS_DIR) + "/" + name + ".m4v"});
    }
    return cases;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pv::codec::test
