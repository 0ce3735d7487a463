#pragma once
// The console text by which the worker says that the movie reached a limit of the format (its
// character ids or depths) in a frame and that the export stops there, followed by that frame.
// The host application tells a movie cut short by it, so the worker that prints it and the host
// read it from here. The header holds only data, so that the host needs none of the plug-in's
// code.
inline constexpr char kMovieFullInFrame[] = "Ravelin: the movie is full in movie frame ";
