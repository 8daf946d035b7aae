#pragma once
#include "http/HttpRequest.h"

#include <QString>

// Where the archive update and the program-update check go, and their limits. The addresses and
// the installers' public key are build settings; tests replace the whole record.
struct UpdateSettings {
    QString archiveUrl;      // the operator's archive (storico.zip)
    QString updateUrl;       // the update endpoint, without its query; empty = no check
    QString updatePublicKey; // PEM, Ed25519: signs every installer (url + ".sig")
    // Every request also has a deadline, so that a server sending a byte now and then cannot
    // hold it for ever.
    http::Timeouts requestTimeouts{15000, 15000, 15000, 15000, 60 * 1000};
    http::Timeouts downloadTimeouts{15000, 15000, 30000, 30000, 5 * 60 * 1000};
    qint64 maxArchiveBytes = 64 * 1024 * 1024;       // storico.zip as downloaded
    qint64 maxArchiveTextBytes = 256 * 1024 * 1024;  // storico.txt as extracted
    qint64 maxInstallerBytes = 256 * 1024 * 1024;
    qint64 maxSignatureBytes = 4096;
    // Installers come over https only; tests serving them from this machine may allow loopback http.
    bool installerOverLoopbackHttp = false;
    // The running version the check compares with.
    int versionMajor = 0, versionMinor = 0, versionRevision = 0;
};

// The settings in force: the build settings unless a test set others.
const UpdateSettings& updateSettings();
// The build settings.
UpdateSettings buildUpdateSettings();
void setUpdateSettings(const UpdateSettings& settings);
void resetUpdateSettings();
