// What the system gets when it opens and reads a file of the USB disk through
// a platform: the same answers must come from the board's own disk and from
// the Windows platform, whether its API layer is scripted or real.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "os/TextEncoding.h"

#include "system/platform/Platform.h"

namespace splash::win32::testing {

struct FileAnswer {
    bool opened = false;
    DWORD error = NO_ERROR;
    std::string bytes;
    DWORD size = 0;
};

// The file read to its end in small reads, so that pieces and the end are both met.
inline std::string ReadAll(Platform& platform, HANDLE file) {
    std::string bytes;
    char buffer[7];
    DWORD got = 0;
    while (platform.ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// Opens `path` as the system opens a picture, then reads it whole and closes it.
inline FileAnswer OpenAndRead(Platform& platform, const std::u16string& path) {
    const HANDLE file = platform.CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    FileAnswer answer;
    if (file == INVALID_HANDLE_VALUE) {
        answer.error = platform.GetLastError();
        return answer;
    }
    answer.opened = true;
    DWORD high = 0;
    answer.size = platform.GetFileSize(file, &high);
    answer.bytes = ReadAll(platform, file);
    EXPECT_TRUE(platform.CloseHandle(file));
    return answer;
}

// Every path in `paths` answers through `platform` exactly as through the
// board's own disk: opened or not, the error, the bytes and the size.
inline void ExpectSameAnswersAsTheBoard(Platform& board, Platform& platform,
                                        std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(os::Utf16ToUtf8(path));
        const FileAnswer onBoard = OpenAndRead(board, path);
        const FileAnswer throughApi = OpenAndRead(platform, path);
        EXPECT_EQ(throughApi.opened, onBoard.opened);
        EXPECT_EQ(throughApi.error, onBoard.error);
        EXPECT_EQ(throughApi.bytes, onBoard.bytes);
        EXPECT_EQ(throughApi.size, onBoard.size);
    }
}

}  // namespace splash::win32::testing
