// Every text the system writes to its message log, word for word.
//
// Scripts and people read these texts, and the programs' hints look for
// them in what the system said, so each stands here once and the code that
// logs it and the code that looks for it name it. The conversions are
// MessageFormat's (%d, 0x%x, %s); the line ends, "\n" or "\r\n", are each
// message's own. A change of one character here changes what the board's
// users see: the texts, their spelling slips included, stay as they are.
//
// Here in system/platform, below every part of the system that logs, so that
// each includes it without reaching up.
#pragma once

namespace splash {

// The flash media operations (system/flash/FlashBlockOperations.cpp).
inline constexpr char16_t kGetBlockStatusNoInfo[] = u"FMD_GetBlockStatus: can not get nandflash info!\r\n";
inline constexpr char16_t kEraseBlockNoInfo[] = u"FMD_EraseBlock: can not get nandflash info!\r\n";
inline constexpr char16_t kWriteSectorNoInfo[] = u"FMD_WriteSector: can not get nandflash info!\r\n";

// The flash geometry and the route to the flash (system/flash/FlashGetInfo.cpp).
inline constexpr char16_t kGetInfoAllocateFailed[] = u"FMD_GetInfo: allocate FlashInfo failed!\r\n";
inline constexpr char16_t kGetInfoNoDriver[] = u"FMD_GetInfo: No NandFlash Driver\r\n";
inline constexpr char16_t kGetInfoDriverFailed[] = u"FMD_GetInfo: Get NandFlash Info Failed %d\r\n";  // error
inline constexpr char16_t kGetInfoDone[] = u"FMD_GetInfo: Get NandFlash Info successfully\r\n";

// The NAND driver's store and device (system/flash/OpenNandDriver.cpp).
inline constexpr char16_t kFindFirstStoreFailed[] = u"OpenNandDriver: FindFirstStore failed\n";
inline constexpr char16_t kNandStoreNotFound[] = u"OpenNandDriver: can not find NANDFS\n";
inline constexpr char16_t kNandStoreDevice[] = u"OpenNandDriver: device name of store NANDFS is %s\n";  // device
inline constexpr char16_t kOpenStoreFailed[] = u"OpenNandDriver: OpenStore %s failed!\n";                // device
inline constexpr char16_t kDriverOpenFailed[] = u"OpenNandDriver: Open device file %s: failed!\n";      // device
inline constexpr char16_t kDriverOpened[] = u"OpenNandDriver: Open device file %s 0x%x\n";  // device, handle

// The scan of the reserved region (system/splash/NandInit.cpp).
inline constexpr char16_t kInitAlready[] = u"Nand_Init: initialized already.\n";
inline constexpr char16_t kInitNoFlashInfo[] = u"Nand_Init: can not get nandflash info!\n";
inline constexpr char16_t kInitBytesPerSector[] = u"Nand_Init: NbBytePerSector = %d\n";
inline constexpr char16_t kInitSectorsPerBlock[] = u"Nand_Init: NbSectorPerBlock = %d\n";
inline constexpr char16_t kInitBytesPerBlock[] = u"Nand_Init: NbBytePerBlock = 0x%x\n";
inline constexpr char16_t kInitBlockCount[] = u"Nand_Init: NbBlock = %d\n";
inline constexpr char16_t kInitEmptyBlocks[] = u"Nand_Init: NbBytePerBlock and NbSectorPerBlock must not be 0!\n";
inline constexpr char16_t kInitBlockSizeMismatch[] =
    u"Nand_Init: NbBytePerBlock must be NbSectorPerBlock x NbBytePerSector!\n";
inline constexpr char16_t kInitBlockBufferFailed[] = u"Nand_Init: allocate block data buffer failed!\r\n";
inline constexpr char16_t kInitSectorInfoBufferFailed[] = u"Nand_Init: allocate sectorinfo buffer failed!\r\n";
inline constexpr char16_t kInitStatusBufferFailed[] = u"Nand_Init: allocate reserved block status buffer failed!\r\n";
inline constexpr char16_t kInitUnreadTableFailed[] = u"Nand_Init: allocate unread block table failed!\r\n";
inline constexpr char16_t kInitBadBlock[] = u"Nand_Init: block[%d] was marked as bad block.\r\n";  // block
inline constexpr char16_t kInitReservedBlocks[] =
    u"Nand_Init: %d reserved blocks with %d bad blocks.\r\n";  // reserved blocks, bad ones

// The writer (system/splash/NandUpdateSplash.cpp). Its progress: the header,
// a mark a block, the line end.
inline constexpr char16_t kWriteProgressStarts[] = u"update->";
inline constexpr char16_t kWriteProgressBlock[] = u"#";
inline constexpr char16_t kWriteProgressEnds[] = u"\n";
inline constexpr char16_t kPictureOpenFailed[] = u"Nand_UpdateSplash: Open device file %s failed!\n";  // path
inline constexpr char16_t kPictureSizeUnknown[] = u"Nand_UpdateSplash: can not get size of %s!\n";      // path
inline constexpr char16_t kPictureSize[] = u"Nand_UpdateSplash: size of %s = %s bytes\n";              // path, size
inline constexpr char16_t kNoStartBlock[] =
    u"Nand_UpdateSplash: can not find a good block for block[%d]!\n";  // logical start block
inline constexpr char16_t kStartBlockUnread[] =
    u"Nand_UpdateSplash: status of block[%d] could not be read, the boot loader "
    u"would not find the picture at block[%d]!\n";  // unread block, start block
inline constexpr char16_t kPictureTooLarge[] =
    u"Nand_UpdateSplash: size of %s = %s bytes, but only %s bytes are left "
    u"in the reserved region!\n";  // path, size, room
inline constexpr char16_t kPictureWithoutBm[] =
    u"Nand_UpdateSplash: %s does not begin with BM, the boot loader would not show it!\n";  // path
inline constexpr char16_t kPictureEndsInHeader[] =
    u"Nand_UpdateSplash: %s ends within its BMP header, the boot loader would not show it!\n";  // path
inline constexpr char16_t kPictureLengthBelowHeader[] =
    u"Nand_UpdateSplash: the BMP header of %s gives a length of %s bytes, less "
    u"than a BMP header, the boot loader would not show it!\n";  // path, length
inline constexpr char16_t kPictureLengthBeyondFile[] =
    u"Nand_UpdateSplash: the BMP header of %s gives a length of %s bytes, but "
    u"the file holds %s bytes, the boot loader would not show it!\n";  // path, length, size
inline constexpr char16_t kHeaderBufferFailed[] = u"Nand_UpdateSplash: allocate header block buffer failed!\r\n";
inline constexpr char16_t kPictureShortRead[] =
    u"Nand_UpdateSplash: %d left in %s, but only read %d!\n";  // bytes wanted, path, bytes read
inline constexpr char16_t kEraseBlockFailed[] = u"Nand_UpdateSplash: erase block[%d] failed!\n";        // block
inline constexpr char16_t kMarkBadFailed[] = u"Nand_UpdateSplash: mark block[%d] as bad failed!\n";     // block
inline constexpr char16_t kNoGoodBlockAfter[] = u"Nand_UpdateSplash: no good block for block[%d]!\n";  // block
inline constexpr char16_t kWriteBlockFailed[] = u"Nand_UpdateSplash: write block[%d] failed!\n";        // block

// The update run (system/splash/RunSplashUpdate.cpp): the path's rules, then the update.
inline constexpr char16_t kPathTooShort[] = u"The input parameter should be like <\\usbdisk\\xxx.bmp>\n";
inline constexpr char16_t kPathTooLong[] = u"The input parameter is required to be at most 259 characters long\n";
inline constexpr char16_t kPathWithoutPrefix[] =
    u"The input parameter is required to begin with <\\usbdisk\\******>\n";
inline constexpr char16_t kPathWithoutExtension[] = u"The input parameter is required to end with <******.bmp>\n";
inline constexpr char16_t kFlashNotReady[] = u"Make sure that BinFS is installed, which is reuired by the program!\n";
inline constexpr char16_t kUpdateStarts[] = u"start to update splash...\n";
inline constexpr char16_t kUpdateFailed[] = u"splash upadte failed!\n";
inline constexpr char16_t kUpdateDone[] = u"Update is done, reset the system please.\n";

// The dialog's note, the first text of its log window (system/app/SplashUpdateDialog.cpp).
inline constexpr char16_t kUsageNote[] =
    u"注意：\r\n"
    u"1.必须选择USBDisk目录下的图片文件。\r\n"
    u"2.必须选择8bit的bmp图片。\r\n"
    u"3.系统分辨率将调整为开机图片分辨率，请选择适合屏幕显示的分辨率的图片。\r\n";

}  // namespace splash
