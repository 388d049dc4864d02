#pragma once

#include "platform/win32/win_types.h"

// The waveOut calls the preview player makes: 16-bit stereo PCM played through
// the system's default output. Every call may come from any thread; the
// callback runs on a thread of the device's own (never the sound system's
// audio thread) and never while the device's lock is held, so it may queue the
// next buffer.

using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;
constexpr UINT MM_WOM_OPEN = WOM_OPEN;
constexpr UINT MM_WOM_CLOSE = WOM_CLOSE;
constexpr UINT MM_WOM_DONE = WOM_DONE;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

constexpr UINT MAXERRORLENGTH = 256;

constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

// A device position: the samples (frames) or bytes played since the device was
// opened or last reset.
struct MMTIME
{
    UINT wType;
    union
    {
        DWORD sample;
        DWORD cb;
    } u;
};
using LPMMTIME = MMTIME*;

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEHDR
{
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;
using LPHWAVEOUT = HWAVEOUT*;

using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Stops output and hands every queued buffer back; a paused device stays paused.
MMRESULT waveOutReset(HWAVEOUT device);
// Holds output where it is (the position stays) until waveOutRestart; buffers
// written meanwhile are queued. Either call on a device already in that state
// does nothing.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Answers in the asked unit when it is TIME_SAMPLES or TIME_BYTES, else in bytes.
MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutGetErrorTextW(MMRESULT error, LPWSTR text, UINT count);
