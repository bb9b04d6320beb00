#include "FakeBoardPlatform.h"

#include <cstdlib>
#include <cstring>

#include "flash/IoControlCodes.h"

namespace splash::gui::test {

void FakeBoardPlatform::AddFile(const std::u16string& name, std::vector<std::uint8_t> bytes) {
    files_[name] = std::move(bytes);
}

std::vector<std::uint8_t> FakeBoardPlatform::SectorData(std::uint32_t sector) const {
    const auto found = sectors_.find(sector);
    return found == sectors_.end() ? std::vector<std::uint8_t>{} : found->second.data;
}

std::vector<std::uint8_t> FakeBoardPlatform::SectorSpare(std::uint32_t sector) const {
    const auto found = sectors_.find(sector);
    return found == sectors_.end() ? std::vector<std::uint8_t>{} : found->second.spare;
}

BOOL FakeBoardPlatform::KernelIoControl(DWORD code, void* in, DWORD inSize, void*, DWORD, DWORD*) {
    if (code != IOCTL_HAL_NAND_REQUEST || in == nullptr || inSize != sizeof(FlashRequest)) {
        return FALSE;
    }
    FlashRequest request;
    std::memcpy(&request, in, sizeof(request));
    return ServeRequest(request);
}

BOOL FakeBoardPlatform::ServeRequest(const FlashRequest& request) {
    const std::uint32_t block = request.SectorAddr / geometry.NbSectorPerBlock;
    switch (request.Opcode) {
        case FLASH_OP_GET_INFO: {
            std::byte* out = space_.Resolve(request.DataBuffer, sizeof(FlashInfo));
            if (out == nullptr) return FALSE;
            std::memcpy(out, &geometry, sizeof(FlashInfo));
            return TRUE;
        }
        case FLASH_OP_GET_BLOCK_STATUS: {
            std::byte* out = space_.Resolve(request.DataBuffer, sizeof(std::uint32_t));
            if (out == nullptr || block >= geometry.NbBlock) return FALSE;
            const std::uint32_t good = 0;  // fresh flash: neither reserved nor read-only
            std::memcpy(out, &good, sizeof(good));
            return TRUE;
        }
        case FLASH_OP_ERASE_BLOCK:
            if (block >= geometry.NbBlock) return FALSE;
            for (std::uint32_t s = 0; s < geometry.NbSectorPerBlock; ++s) {
                sectors_.erase(request.SectorAddr + s);
            }
            ++erases_;
            return TRUE;
        case FLASH_OP_WRITE_SECTOR: {
            const std::size_t dataBytes = std::size_t{request.NbSector} * geometry.NbBytePerSector;
            const std::size_t spareBytes = std::size_t{request.NbSector} * sizeof(SectorInfo);
            const std::byte* data = space_.Resolve(request.DataBuffer, dataBytes);
            const std::byte* spare = space_.Resolve(request.AuxBuffer, spareBytes);
            if (spare == nullptr) return FALSE;
            for (std::uint32_t s = 0; s < request.NbSector; ++s) {
                Sector& sector = sectors_[request.SectorAddr + s];
                if (data != nullptr) {
                    const auto* from = reinterpret_cast<const std::uint8_t*>(data) +
                                       std::size_t{s} * geometry.NbBytePerSector;
                    sector.data.assign(from, from + geometry.NbBytePerSector);
                }
                const auto* info = reinterpret_cast<const std::uint8_t*>(spare) +
                                   std::size_t{s} * sizeof(SectorInfo);
                sector.spare.assign(info, info + sizeof(SectorInfo));
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

HANDLE FakeBoardPlatform::CreateFileW(const char16_t* name, DWORD, DWORD, void*, DWORD, DWORD,
                                      HANDLE) {
    openedFiles_.emplace_back(name);
    if (onOpenFile) onOpenFile();
    const auto found = files_.find(name);
    if (found == files_.end()) {
        lastError_ = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    const std::uintptr_t handle = nextHandle_++;
    open_[handle] = {&found->second, 0};
    return HANDLE{handle};
}

BOOL FakeBoardPlatform::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                                 void*) {
    const auto found = open_.find(static_cast<std::uintptr_t>(file));
    if (found == open_.end()) return FALSE;
    OpenFile& open = found->second;
    const std::size_t left = open.bytes->size() - open.offset;
    const std::size_t count = bytesToRead < left ? bytesToRead : left;
    std::memcpy(buffer, open.bytes->data() + open.offset, count);
    open.offset += count;
    *bytesRead = static_cast<DWORD>(count);
    return TRUE;
}

DWORD FakeBoardPlatform::GetFileSize(HANDLE file, DWORD* sizeHigh) {
    const auto found = open_.find(static_cast<std::uintptr_t>(file));
    if (found == open_.end()) {
        lastError_ = ERROR_INVALID_HANDLE;
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh != nullptr) *sizeHigh = 0;
    lastError_ = NO_ERROR;
    return static_cast<DWORD>(found->second.bytes->size());
}

BOOL FakeBoardPlatform::CloseHandle(HANDLE handle) {
    return open_.erase(static_cast<std::uintptr_t>(handle)) == 1 ? TRUE : FALSE;
}

LONG FakeBoardPlatform::RegOpenKeyExW(HKEY, const char16_t*, DWORD, REGSAM, HKEY* result) {
    *result = HKEY{1};
    return ERROR_SUCCESS;
}

LONG FakeBoardPlatform::RegCreateKeyExW(HKEY, const char16_t*, DWORD, char16_t*, DWORD, REGSAM,
                                        void*, HKEY* result, DWORD* disposition) {
    *result = HKEY{1};
    if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

char16_t* FakeBoardPlatform::GetCommandLineW() {
    commandLineBuffer_.assign(commandLine.begin(), commandLine.end());
    commandLineBuffer_.push_back(u'\0');
    return commandLineBuffer_.data();
}

void* FakeBoardPlatform::Allocate(std::size_t bytes) {
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FakeBoardPlatform::Release(void* block) {
    std::free(block);
}

}  // namespace splash::gui::test
