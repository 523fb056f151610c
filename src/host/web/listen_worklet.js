// The microphone's samples on the audio thread, gathered into blocks for the page's listener (the
// program's NoteListener, on the page's thread), each with its loudest sample for the meter.
'use strict';

class ClavimarListen extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.size = options.processorOptions.block;
    this.block = new Float32Array(this.size);
    this.filled = 0;
    this.peak = 0;
  }

  process(inputs) {
    const channels = inputs[0];
    if (!channels || channels.length === 0) return true;
    const frames = channels[0].length;
    for (let i = 0; i < frames; i++) {
      // A stereo microphone heard as one.
      let sample = channels[0][i];
      if (channels.length > 1) sample = (sample + channels[1][i]) / 2;
      this.block[this.filled++] = sample;
      const size = sample < 0 ? -sample : sample;
      if (size > this.peak) this.peak = size;
      if (this.filled === this.size) {
        this.port.postMessage({ samples: this.block, peak: this.peak }, [this.block.buffer]);
        this.block = new Float32Array(this.size);
        this.filled = 0;
        this.peak = 0;
      }
    }
    return true;
  }
}

registerProcessor('clavimar-listen', ClavimarListen);
