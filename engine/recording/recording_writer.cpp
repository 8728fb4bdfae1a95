#include "engine/recording/recording_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kavelmir {

MadeRecording createRecordingFile(const std::string& path, const RecordingHeader& header) {
    constexpr mode_t kReadWriteForAll = 0666;  // narrowed by the player's umask
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kReadWriteForAll);
    if (fd < 0) {
        const int error = errno;
        return MadeRecording{RecordingOutput{}, "cannot make the recording '" + path + "': " + std::strerror(error)};
    }
    RecordingOutput output = RecordingOutput::toFile(fd, path);
    if (const int error = output.write(recordingHeaderText(header)); error != 0) {
        output.discard();
        return MadeRecording{RecordingOutput{}, "cannot write the recording '" + path + "': " + std::strerror(error)};
    }
    return MadeRecording{std::move(output), std::nullopt};
}

RecordingOutput recordingInMemory(const RecordingHeader& header) {
    RecordingOutput output = RecordingOutput::toMemory();
    (void)output.write(recordingHeaderText(header));  // memory takes it
    return output;
}

}  // namespace kavelmir
