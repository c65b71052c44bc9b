#pragma once
// The folder layout of the user's data below the user folder ("<documents>/Tornquil/"), copied
// by value into the managers that keep files there. Paths of the first six fields end with a
// separator, the others do not.

#include <QString>

struct ContentsSettings {
    QString homePath;
    QString templatesPath;
    QString contentsPath;
    QString settingsPath;
    QString logsPath;
    QString demoPath;
    QString objectTemplatesPath;
    QString stylesPath;
    QString titlesPath;
    QString transitionsPath;
    QString pipsPath;
    QString virtualStudiosPath;
    QString codecProfilesPath;
    QString streamingProfilesPath;
    QString hotkeysPath;
    QString watchfoldersPath;
    QString macrosPath;

    // The layout below home (a folder path ending with a separator).
    static ContentsSettings forHome(const QString& home);
    // The user folder: the documents folder (made when missing, so never a relative path) plus
    // the application name and a separator.
    static QString userFolder(const QString& applicationName);
};
