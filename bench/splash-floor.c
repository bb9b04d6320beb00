/* The floor an update is measured against: the least a program can do to put
 * a picture on the board's flash the way splash-update does, and nothing else.
 *
 * For each piece of the picture it writes one erased raw block and one raw
 * block of data interleaved with the spare bytes, in the writer's order (the
 * first piece's block erased first and written last, its first sector, the
 * one with "BM", after the others), into an image opened for synchronous
 * writes as the board opens it; then it waits the 100 ms that every update
 * waits. No bad blocks, no block status, no registry, no
 * messages: on a board without bad blocks in the splash area the image it
 * leaves is byte for byte the one an update leaves.
 *
 *   splash-floor IMAGE PICTURE START_BLOCK SECTORS_PER_BLOCK SECTOR_BYTES SPARE_BYTES
 */
#define _FILE_OFFSET_BITS 64
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* The SectorInfo every written sector carries: OEM_FLAG_READONLY and
 * OEM_FLAG_RESERVED cleared in OemReserved, everything else 0xFF. */
static const uint8_t kSectorInfo[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};

static void Fail(const char* what, const char* name) {
    fprintf(stderr, "splash-floor: %s %s: %s\n", what, name, strerror(errno));
    exit(1);
}

static unsigned long Number(const char* text) {
    char* end = NULL;
    errno = 0;
    const unsigned long value = strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value == 0) {
        fprintf(stderr, "splash-floor: not a positive number: %s\n", text);
        exit(2);
    }
    return value;
}

static void PutAll(int fd, const uint8_t* bytes, size_t count, off_t at, const char* image) {
    while (count > 0) {
        const ssize_t put = pwrite(fd, bytes, count, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) Fail("cannot write", image);
        bytes += put;
        count -= (size_t)put;
        at += put;
    }
}

/* Reads up to `count` bytes; 0xFF fills what the file no longer has. */
static void GetPiece(int fd, uint8_t* bytes, size_t count, const char* picture) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = read(fd, bytes + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", picture);
        if (n == 0) break;
        got += (size_t)n;
    }
    memset(bytes + got, 0xFF, count - got);
}

/* A block's data, sector after sector, each followed by its spare bytes. */
static void Interleave(uint8_t* raw, const uint8_t* data, size_t sectors, size_t sectorBytes,
                       size_t spareBytes) {
    for (size_t s = 0; s < sectors; ++s) {
        uint8_t* sector = raw + s * (sectorBytes + spareBytes);
        memcpy(sector, data + s * sectorBytes, sectorBytes);
        memcpy(sector + sectorBytes, kSectorInfo, sizeof kSectorInfo);
        memset(sector + sectorBytes + sizeof kSectorInfo, 0xFF, spareBytes - sizeof kSectorInfo);
    }
}

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: splash-floor IMAGE PICTURE START_BLOCK SECTORS_PER_BLOCK "
                        "SECTOR_BYTES SPARE_BYTES\n");
        return 2;
    }
    const char* image = argv[1];
    const char* picture = argv[2];
    const uint64_t start = Number(argv[3]);
    const size_t sectors = Number(argv[4]);
    const size_t sectorBytes = Number(argv[5]);
    const size_t spareBytes = Number(argv[6]);
    if (spareBytes < sizeof kSectorInfo) {
        fprintf(stderr, "splash-floor: the spare area holds the 8-byte SectorInfo\n");
        return 2;
    }
    const size_t dataBlock = sectors * sectorBytes;
    const size_t rawBlock = sectors * (sectorBytes + spareBytes);

    const int out = open(image, O_RDWR | O_DSYNC | O_CLOEXEC);
    if (out < 0) Fail("cannot open", image);
    const int in = open(picture, O_RDONLY | O_CLOEXEC);
    if (in < 0) Fail("cannot open", picture);
    struct stat status;
    if (fstat(in, &status) != 0) Fail("cannot open", picture);
    const uint64_t pieces = ((uint64_t)status.st_size + dataBlock - 1) / dataBlock;

    uint8_t* erased = malloc(rawBlock);
    uint8_t* header = malloc(rawBlock);
    uint8_t* raw = malloc(rawBlock);
    uint8_t* data = malloc(dataBlock);
    if (erased == NULL || header == NULL || raw == NULL || data == NULL) {
        fprintf(stderr, "splash-floor: out of memory\n");
        return 1;
    }
    memset(erased, 0xFF, rawBlock);

    if (pieces > 0) {
        GetPiece(in, data, dataBlock, picture);
        Interleave(header, data, sectors, sectorBytes, spareBytes);
        PutAll(out, erased, rawBlock, (off_t)(start * rawBlock), image);
        for (uint64_t piece = 1; piece < pieces; ++piece) {
            const off_t at = (off_t)((start + piece) * rawBlock);
            GetPiece(in, data, dataBlock, picture);
            Interleave(raw, data, sectors, sectorBytes, spareBytes);
            PutAll(out, erased, rawBlock, at, image);
            PutAll(out, raw, rawBlock, at, image);
        }
        const size_t rawSector = sectorBytes + spareBytes;
        const off_t at = (off_t)(start * rawBlock);
        if (sectors > 1) PutAll(out, header + rawSector, rawBlock - rawSector, at + (off_t)rawSector, image);
        PutAll(out, header, rawSector, at, image);
    }
    if (close(out) != 0) Fail("cannot write", image);

    const struct timespec settle = {0, 100 * 1000 * 1000};
    nanosleep(&settle, NULL);
    return 0;
}
