// Page sound for the program: everything a page connects to an AudioContext's speakers, and
// every media element it plays, is routed through one tap per context that hands the samples
// to the host as 32-bit float planes, base64-encoded, over the web channel. The page itself
// is muted by the host; the tap works regardless. Silence after sound sends one stop.
(function () {
    if (window.__tornquilAudioTap)
        return;
    window.__tornquilAudioTap = true;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || typeof QWebChannel === 'undefined' || !window.qt || !qt.webChannelTransport)
        return;

    var host = null;
    var sounding = false;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        host = channel.objects.tornquilAudio || null;
    });

    function encode(planes, frames) {
        var bytes = new Uint8Array(planes.length * frames * 4);
        for (var c = 0; c < planes.length; ++c)
            bytes.set(new Uint8Array(planes[c].buffer, planes[c].byteOffset, frames * 4), c * frames * 4);
        var text = '';
        for (var i = 0; i < bytes.length; i += 8192)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return btoa(text);
    }

    function stop() {
        if (sounding && host)
            host.audioStopped();
        sounding = false;
    }

    var connect = AudioNode.prototype.connect;
    var taps = new WeakMap();
    function tapOf(context) {
        var tap = taps.get(context);
        if (tap)
            return tap;
        tap = context.createScriptProcessor(512, 2, 2);
        tap.onaudioprocess = function (event) {
            var input = event.inputBuffer;
            var planes = [];
            var loud = false;
            for (var c = 0; c < input.numberOfChannels; ++c) {
                var plane = input.getChannelData(c);
                planes.push(new Float32Array(plane));
                for (var i = 0; i < plane.length && !loud; ++i)
                    loud = plane[i] !== 0;
            }
            if (!host)
                return;
            if (!loud) {
                stop();
                return;
            }
            sounding = true;
            host.audioData(planes.length, context.sampleRate, input.length, encode(planes, input.length));
        };
        connect.call(tap, context.destination);
        taps.set(context, tap);
        return tap;
    }

    AudioNode.prototype.connect = function (target) {
        if (target instanceof AudioDestinationNode && target.context instanceof Context) {
            var args = Array.prototype.slice.call(arguments);
            args[0] = tapOf(target.context);
            return connect.apply(this, args);
        }
        return connect.apply(this, arguments);
    };

    var mediaContext = null;
    var routed = new WeakSet();
    var play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
        try {
            if (!routed.has(this)) {
                mediaContext = mediaContext || new Context();
                mediaContext.createMediaElementSource(this).connect(mediaContext.destination);
                routed.add(this);
            }
            if (mediaContext.state === 'suspended')
                mediaContext.resume();
        } catch (e) {
        }
        return play.apply(this, arguments);
    };
    document.addEventListener('play', function (event) {
        var element = event.target;
        if (element instanceof HTMLMediaElement && !routed.has(element))
            HTMLMediaElement.prototype.play.call(element);
    }, true);
    window.addEventListener('pagehide', stop);
})();
