#pragma once

#include <functional>

#include <QString>

// The steps of start-up that main and the tests share.

// The application's name: the executable's file name without its directory and extension,
// its first character as it stands and every later one small ("QUORVEL.EXE" gives "Quorvel",
// "quorvel" stays "quorvel").
QString applicationTitle(const QString& executablePath);

// Name, version, icon, the windows' font and style, and Qt's Russian translation; the
// application object must exist.
void prepareApplication();

// Creates Form1, whose FormCreate asks for the priority with raisePriority before any other
// window exists, then Form2, Form3 and Form4. None is shown.
void createForms(std::function<void()> raisePriority);

// Frees the four windows, last created first.
void destroyForms();
