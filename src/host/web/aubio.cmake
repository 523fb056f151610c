# aubio for the page's listener, compiled from Debian's source package, which
# clavimar_fetch_web_aubio (tools/setup.sh) puts in the build folder: the parts that pitch
# (yinfast among the others pitch.c offers) and attack detection (specflux) need, with aubio's own
# FFT (ooura), as the browser has no FFTW. The build itself downloads nothing.
set(CLAVIMAR_AUBIO_SOURCE ${CMAKE_BINARY_DIR}/aubio-source/source CACHE PATH
  "aubio's unpacked source, for the page's listener")
if(NOT EXISTS ${CLAVIMAR_AUBIO_SOURCE}/src/aubio.h)
  message(FATAL_ERROR "aubio's source is not in ${CLAVIMAR_AUBIO_SOURCE}: source tools/setup.sh and run "
    "clavimar_fetch_web_aubio (clavimar_build_web does)")
endif()
enable_language(C)
set(aubio ${CLAVIMAR_AUBIO_SOURCE}/src)
add_library(clavimar_web_aubio STATIC
  ${aubio}/fvec.c ${aubio}/cvec.c ${aubio}/lvec.c ${aubio}/fmat.c ${aubio}/mathutils.c ${aubio}/musicutils.c
  ${aubio}/vecutils.c
  ${aubio}/pitch/pitch.c ${aubio}/pitch/pitchyinfast.c ${aubio}/pitch/pitchyin.c ${aubio}/pitch/pitchyinfft.c
  ${aubio}/pitch/pitchmcomb.c ${aubio}/pitch/pitchfcomb.c ${aubio}/pitch/pitchschmitt.c ${aubio}/pitch/pitchspecacf.c
  ${aubio}/onset/onset.c ${aubio}/onset/peakpicker.c
  ${aubio}/spectral/fft.c ${aubio}/spectral/ooura_fft8g.c ${aubio}/spectral/phasevoc.c ${aubio}/spectral/specdesc.c
  ${aubio}/spectral/awhitening.c ${aubio}/spectral/statistics.c
  ${aubio}/temporal/filter.c ${aubio}/temporal/biquad.c ${aubio}/temporal/a_weighting.c ${aubio}/temporal/c_weighting.c
  ${aubio}/utils/log.c ${aubio}/utils/hist.c ${aubio}/utils/scale.c)
# What aubio's own configure finds on a C99 system, without FFTW, BLAS or the audio file readers.
target_compile_definitions(clavimar_web_aubio PRIVATE HAVE_STDLIB_H HAVE_STDIO_H HAVE_MATH_H HAVE_STRING_H
  HAVE_ERRNO_H HAVE_LIMITS_H HAVE_STDARG_H HAVE_C99_VARARGS_MACROS)
target_compile_options(clavimar_web_aubio PRIVATE -O3 -w)
target_include_directories(clavimar_web_aubio PRIVATE ${aubio})
# The listener includes <aubio/aubio.h>, as from Debian's libaubio-dev.
set(CLAVIMAR_AUBIO_INCLUDE ${CMAKE_BINARY_DIR}/aubio-include)
file(MAKE_DIRECTORY ${CLAVIMAR_AUBIO_INCLUDE})
file(CREATE_LINK ${aubio} ${CLAVIMAR_AUBIO_INCLUDE}/aubio SYMBOLIC)
target_include_directories(clavimar_web_aubio INTERFACE ${CLAVIMAR_AUBIO_INCLUDE})
# aubio's licence travels with the page.
configure_file(${CLAVIMAR_AUBIO_SOURCE}/COPYING ${CMAKE_BINARY_DIR}/site/LICENSE.aubio.txt COPYONLY)
unset(aubio)
