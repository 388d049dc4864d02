#pragma once

#include "engine/io/ogg_view_source.h"

// libvorbis takes the header packets of the stream the view opens with
// (identification, comment and setup), or the stream is no Vorbis stream:
// false only when libvorbis refuses one of them. libsndfile keeps what it
// unpacked of headers it then refuses and never frees it, so a stream whose
// headers libvorbis refuses (a byte changed under a good checksum) is not
// handed to it. Reads the view from where it stands.
bool VorbisHeadersTaken(OggViewSource& view);
