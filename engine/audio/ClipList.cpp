// The clip list reader, with the checks on each clip's file.
#include "engine/audio/ClipList.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClips.h"
#include "engine/data/Value.h"

namespace tg {
namespace {

namespace fs = std::filesystem;

// How far a clip's `seconds` may be from its file's length.
constexpr double LengthTolerance = 0.01;

// The list names files of the content folder only: a path that climbs out of it or starts at a
// root could make the game read any file on the machine.
std::string pathFault(const std::string& file) {
    if (file.empty()) return "\"file\" is empty";
    const fs::path p(file);
    // All three tests are needed on Windows, where "C:a.wav" has a root name and "/a.wav" a root
    // directory, yet neither counts as absolute.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return "\"file\" \"" + file + "\" must be a path relative to the content folder, not an absolute one";
    // Compares whole path components, so a name such as "a..b.wav" passes, while "x/../a.wav" is
    // refused even though it would end up inside the folder.
    for (const fs::path& part : p)
        if (part == "..") return "\"file\" \"" + file + "\" must stay inside the content folder (no \"..\")";
    return {};
}

bool endsWithWav(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav";
}

// Builds the number from single bytes, lowest first as WAV stores them, so it works on any
// machine's byte order and needs no alignment. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}
std::uint16_t le16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

}  // namespace

// Walks the chunks until the data chunk and divides its size by the frame size and rate noted from
// the format chunk. The samples themselves are not read.
std::optional<double> wavFileSeconds(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    unsigned char head[12];
    // Bytes 4 to 7 hold the overall size, which is not checked.
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(head, head + 4) != "RIFF" ||
        std::string(head + 8, head + 12) != "WAVE") {
        error = "is not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    std::uint32_t rate = 0, frameBytes = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const std::string id(chunk, chunk + 4);
        const std::uint32_t size = le32(chunk + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            // A format chunk that is too short or cut off leaves the loop and is reported as a
            // missing data chunk.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
            rate = le32(fmt + 4);
            frameBytes = le16(fmt + 12);
            // Skips what is left of the chunk plus its padding byte: size 18 skips 2, and size 17
            // skips 1 and 1 of padding.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // The format has to come before the data. This also keeps both divisors below from
            // being zero.
            if (rate == 0 || frameBytes == 0) {
                error = "has no usable format before its data";
                return std::nullopt;
            }
            // The integer division drops an incomplete last frame. With 21168 bytes, 4 bytes a
            // frame and rate 44100, that is 5292 frames, or 0.12 s.
            return static_cast<double>(size / frameBytes) / rate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);  // chunks are padded to an even size
        }
    }
    error = "has no data chunk";
    return std::nullopt;
}

// Each entry is judged on its own: a faulty one adds an error and is skipped, and the rest are
// still added. A fault in the file as a whole returns before anything is added or setListed is
// called.
void readClipList(const std::string& path, std::vector<std::string>& errors) {
    std::error_code ec;
    // The error_code overload keeps a failing file system query from throwing.
    if (!fs::exists(path, ec)) return;
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return;
    }
    const Value* clips = parsed.value->find("clips");
    if (!clips || !clips->isArray()) {
        errors.push_back(path + ": a clip list is an object with a \"clips\" array");
        return;
    }
    const fs::path contentDir = fs::path(path).parent_path();
    int i = 0;
    for (const Value& c : clips->asArray()) {
        // The index is advanced here, ahead of every continue, so messages give the entry's true
        // position in the array. Once the name is known, messages use that instead.
        std::string where = path + ": clips[" + std::to_string(i++) + "]: ";
        const Value* name = c.find("name");
        const Value* seconds = c.find("seconds");
        const Value* file = c.find("file");
        if (!name || !name->isString() || name->asString().empty()) {
            errors.push_back(where + "needs a \"name\" string");
            continue;
        }
        where = path + ": clip \"" + name->asString() + "\": ";
        if (!seconds || !seconds->isNumber() || seconds->asNumber() < 0) {
            errors.push_back(where + "needs \"seconds\", a length of 0 or more");
            continue;
        }
        if (file && !file->isString()) {
            errors.push_back(where + "\"file\" must be a string");
            continue;
        }
        if (file) {
            // Has to come before the join below, since joining a folder with an absolute path
            // yields just the absolute path.
            if (std::string fault = pathFault(file->asString()); !fault.empty()) {
                errors.push_back(where + fault);
                continue;
            }
            const std::string full = (contentDir / file->asString()).string();
            // A file that is missing or of another type skips the length check, and the clip is
            // added with the listed length.
            if (endsWithWav(full) && fs::exists(full, ec)) {
                std::string why;
                std::optional<double> length = wavFileSeconds(full, why);
                if (!length) {
                    errors.push_back(where + full + " " + why);
                    continue;
                }
                // With "seconds" 0.12, a file of 0.125 s passes (0.005 off) and one of 0.14 s is
                // refused (0.02 off).
                if (std::abs(*length - seconds->asNumber()) > LengthTolerance) {
                    std::ostringstream msg;
                    msg << where << "\"seconds\" is " << seconds->asNumber() << " but " << full << " lasts "
                        << *length << " s";
                    errors.push_back(msg.str());
                    continue;
                }
            }
        }
        AudioClips::add(name->asString(), seconds->asNumber(), file ? file->asString() : std::string());
    }
    // Reached even when some entries were faulty, and for an empty array.
    AudioClips::setListed(true);
}

}  // namespace tg
