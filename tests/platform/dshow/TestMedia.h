/*
 * Builds test files in a work folder and returns their paths. The ffmpeg helpers reuse a file that
 * is already there, otherwise they run a shell command; they return the path even after a failure,
 * so callers check it with Exists. The file name alone decides about reuse: changed options need a
 * new name or an emptied folder. Names, folders and options go into the command unescaped, so a
 * single quote in a path would break it. Truncated and Bytes need no ffmpeg and write their file
 * anew on each call.
 */
#pragma once
// Media made with the ffmpeg program once per test program, in TESSARO_TEST_WORK:
// one second of a test picture at 25 pictures per second and a sine tone.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>

namespace testmedia {

inline std::string WorkFolder() {
    const char* work = std::getenv("TESSARO_TEST_WORK");
    // A variable that is set but empty counts as unset.
    std::string folder = work && *work ? work : "/tmp/tessaro-dshow-test";
    folder += "/media";
    std::string command = "mkdir -p '" + folder + "'";
    // When the folder cannot be made, files go straight into /tmp.
    if (std::system(command.c_str()) != 0) return "/tmp";
    return folder;
}

// An empty file counts as absent, so the helpers make it again.
inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Runs ffmpeg with a one-second test picture (input 0) and tone (input 1).
inline std::string Make(const std::string& name, const std::string& size, const std::string& options,
                        bool audio = true) {
    std::string path = WorkFolder() + "/" + name;
    if (Exists(path)) return path;
    std::string command = "ffmpeg -y -v error -f lavfi -i testsrc=size=" + size +
                          ":rate=25:duration=1 ";
    // The sine source is mono; -ac 2 makes the sound stereo.
    if (audio) command += "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 ";
    // Options stand after the inputs and so apply to the output. Input from /dev/null keeps ffmpeg
    // from reading the terminal.
    command += options + " '" + path + "' < /dev/null";
    // A partial file left by a failed run would pass Exists the next time, so it is removed.
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

// Runs "ffmpeg -y -v error ARGUMENTS FILE" for any other media.
inline std::string Ffmpeg(const std::string& name, const std::string& arguments) {
    std::string path = WorkFolder() + "/" + name;
    if (Exists(path)) return path;
    std::string command = "ffmpeg -y -v error " + arguments + " '" + path + "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

inline std::string Audio(const std::string& name, const std::string& options) {
    std::string path = WorkFolder() + "/" + name;
    if (Exists(path)) return path;
    std::string command = "ffmpeg -y -v error -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 " +
                          options + " '" + path + "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

// The extension in the name picks the picture format, as in "still.tga".
inline std::string Still(const std::string& name) {
    std::string path = WorkFolder() + "/" + name;
    if (Exists(path)) return path;
    std::string command = "ffmpeg -y -v error -f lavfi -i testsrc=size=64x48:rate=1 -frames:v 1 '" + path +
                          "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

// seq_0001.tga .. seq_0005.tga with seq_.xml beside them; returns the first.
inline std::string Sequence() {
    std::string folder = WorkFolder() + "/sequence";
    std::string first = folder + "/seq_0001.tga";
    // The first picture stands for the whole set: when it is there, nothing is made.
    if (Exists(first)) return first;
    std::string command = "mkdir -p '" + folder + "' && ffmpeg -y -v error -f lavfi -i testsrc=size=32x24:rate=25 " +
                          "-frames:v 5 -start_number 1 '" + folder + "/seq_%04d.tga' < /dev/null";
    if (std::system(command.c_str()) != 0) return first;
    std::ofstream(folder + "/seq_.xml") << "<sequence/>\n";
    return first;
}

// A copy of `source` cut to `fraction` of its length.
inline std::string Truncated(const std::string& source, const std::string& name, double fraction) {
    std::string path = WorkFolder() + "/" + name;
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fraction must lie between 0 and 1, since the bytes come from a buffer of the full
    // length. The product is rounded down: half of 1001 bytes is 500. The temporary stream closes
    // at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() * fraction));
    return path;
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run.
// Each draw keeps its low 8 bits.
inline std::string Bytes(const std::string& name, size_t count, unsigned seed) {
    std::string path = WorkFolder() + "/" + name;
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = char(random());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// Widens byte by byte without decoding, which is right for ASCII paths.
inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

} // namespace testmedia
