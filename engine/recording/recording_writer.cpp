#include "engine/recording/recording_writer.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/files/players_path.hpp"

namespace kavelmir {

MadeRecording createRecordingFile(const std::string& path, const RecordingHeader& header) {
    // Made new, by the rules for the player's paths (the player's umask narrows it).
    OpenedPath made = openPlayersPath(path, Access::readWrite, Opening::onlyNew);
    if (made.problem) {
        return MadeRecording{RecordingOutput{}, "cannot make the recording '" + path + "': " + describe(*made.problem)};
    }
    RecordingOutput output = RecordingOutput::toFile(made.file.release(), path);
    if (const int error = output.write(recordingHeaderText(header)); error != 0) {
        output.discard();  // made just now, so nobody else's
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
