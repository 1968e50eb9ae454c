"""Prints how many sounds a 16-bit WAVE recording holds, then when each began, in seconds:
runs of 10 ms blocks whose peak is above a tenth of full scale, told apart by at least
250 ms of quiet, so that a sound the server let run dry for a moment still counts once."""
import array
import sys
import wave

QUIET_BLOCKS = 25

with wave.open(sys.argv[1]) as recording:
    if recording.getsampwidth() != 2:
        sys.exit("count_sounds.py: not a 16-bit recording")
    block = recording.getframerate() // 100 * recording.getnchannels()
    samples = array.array("h", recording.readframes(recording.getnframes()))
if sys.byteorder != "little":
    samples.byteswap()

onsets = []
quiet = QUIET_BLOCKS
for index, start in enumerate(range(0, len(samples), block)):
    loud = max((abs(s) for s in samples[start:start + block]), default=0) > 3277
    if loud and quiet >= QUIET_BLOCKS:
        onsets.append(index / 100)
    quiet = 0 if loud else quiet + 1
print(len(onsets), " ".join("%.2f" % onset for onset in onsets))
