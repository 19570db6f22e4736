#pragma once
// The builders of the file source's graph, one per kind of file, and the
// choice among them by the file's own extension. Each takes the wide path, the
// graph builder and the file's category and answers 0 or a negative code, with
// the graph members of the source filled and its stream counts raised.

#include "sources/DecSubgraph.h"

enum GraphBuilderKind {
    BUILDER_RENDERED = 0,
    BUILDER_DPS,
    BUILDER_TGA,
    BUILDER_BMP,
    BUILDER_JPG,
    BUILDER_BLT,
    BUILDER_MTS,
    BUILDER_MOV,
    BUILDER_MPEG,
    BUILDER_MP4,
    BUILDER_AVI,
    BUILDER_MXF,
    BUILDER_WAV,
    BUILDER_MP3,
};

// The builder for the file's extension (the text after the last "." of the
// file name, never of a folder); BUILDER_RENDERED for any other.
GraphBuilderKind ChooseGraphBuilder(const char* path);
const char* GraphBuilderName(GraphBuilderKind kind);

// Runs the builder of the kind. When it leaves no branch (content that is not
// what its extension says), the graph is emptied and built once more by
// automatic rendering; the source then plays what that finds, or nothing.
int BuildGraphForFile(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);

int BuildDpsGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildBltGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildWavGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMp3Graph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMpegGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMtsGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMovGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMp4Graph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildMxfGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);
int BuildAviGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category);

// The name of the splitter's index file: the path with its last "." (never
// the first character) made "_", and ".indexing" added.
std::string MpegIndexPath(const char* path);
