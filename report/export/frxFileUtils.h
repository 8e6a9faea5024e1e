#pragma once
// File helpers of the exports that build a package in a temporary folder.
#include <functional>

#include "platform/rtl/Types.h"

// Deletes the folder Path with everything in it, sub-folders first. A symbolic link inside is
// removed as a link; what it points to is never touched. Nothing is reported: an entry that
// cannot be deleted stays, and so does the folder that still holds it.
void RemoveFolderTree(const String& Path);
// The same routine under the name the export units use.
inline void DeleteFolder(const String& Folder) { RemoveFolderTree(Folder); }

// The media type of a file extension given with its leading full stop (".png"): the built-in
// table of the picture formats (png, jpg and jpeg, gif, bmp, emf, wmf, tif and tiff), else
// the current user's registry store under "\Software\Classes\" + extension, value
// "Content Type" or else "PerceivedType"; an empty text when none is known. Case is ignored.
String MediaTypeOfExtension(const String& Key);
inline String GetFileMimeType(const String& Extension) { return MediaTypeOfExtension(Extension); }

// Test seam: the routine that deletes one file or link (returns false on failure). Nil
// restores the default (unlink).
void frxSetFileDeleteRoutine(std::function<bool(const String&)> Routine);
