"""Prints how many sounds a 16-bit WAVE recording holds: runs of 10 ms blocks whose peak is
above a tenth of full scale, told apart by at least 100 ms of quiet."""
import array
import sys
import wave

with wave.open(sys.argv[1]) as recording:
    if recording.getsampwidth() != 2:
        sys.exit("count_sounds.py: not a 16-bit recording")
    block = recording.getframerate() // 100 * recording.getnchannels()
    samples = array.array("h", recording.readframes(recording.getnframes()))
if sys.byteorder != "little":
    samples.byteswap()

sounds = 0
quiet_blocks = 10
for start in range(0, len(samples), block):
    loud = max((abs(s) for s in samples[start:start + block]), default=0) > 3277
    if loud and quiet_blocks >= 10:
        sounds += 1
    quiet_blocks = 0 if loud else quiet_blocks + 1
print(sounds)
