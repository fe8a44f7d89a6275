#pragma once
// Verification of an exchange package file, or of a zip archive holding one
// (zantrel-cli package verify FILE): the byte layout, the checksum and the
// XSD schema of its protocol.
#include <QString>

// True when every check passed. report gets one line per check (lines joined
// by "\n"), saying what passed and, for a failure, what is wrong.
// templatesFolder empty: the program's templates folder.
bool VerifyPackage(const QString& path, const QString& templatesFolder, QString& report);

// The layout check alone: the declaration in bytes 0-44, CR LF, the root
// start tag of 54 bytes at byte 47, CR LF line breaks only, each line
// indented by an even number of spaces before a tag, and the end tag of MAIN
// as the last bytes. False with the first fault found in error.
bool CheckPackageLayout(const QString& fileName, QString& error);
