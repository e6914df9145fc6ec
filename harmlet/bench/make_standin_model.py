"""Writes a stand-in for the embedding model: the real model's input and output shapes and
about its size, with random weights. Only for measuring speed and memory; its embeddings
mean nothing.

Usage: make_standin_model.py <output file>
Run with Debian's interpreter (/usr/bin/python3), which sees python3-onnx and python3-numpy.

Layout: 3x3 convolutions of 64, 128, 256, 256, 512 and 512 channels with ReLU, 2x2 max
pooling after the first, second, fourth and sixth, then fully connected layers
12288 -> 4096 -> 4096 -> 128: about 72 million weights, 288 MB.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]
CONVOLUTIONS = [(64, True), (128, True), (256, False), (256, True), (512, False), (512, True)]
FULLY_CONNECTED = [4096, 4096, 128]


def main(path):
    rng = np.random.default_rng(2024)
    nodes, weights = [], []

    def add_weight(name, shape, fan_in):
        # He-scaled so that activations neither vanish nor overflow through the stack.
        values = rng.standard_normal(shape, dtype=np.float32) * np.float32(np.sqrt(2.0 / fan_in))
        weights.append(numpy_helper.from_array(values, name))
        return name

    current, channels = "input", 1
    for index, (out_channels, pool) in enumerate(CONVOLUTIONS):
        w = add_weight(f"conv{index}_w", (out_channels, channels, 3, 3), channels * 9)
        b = add_weight(f"conv{index}_b", (out_channels,), channels * 9)
        nodes.append(helper.make_node("Conv", [current, w, b], [f"conv{index}"], pads=[1, 1, 1, 1]))
        nodes.append(helper.make_node("Relu", [f"conv{index}"], [f"relu{index}"]))
        current, channels = f"relu{index}", out_channels
        if pool:
            nodes.append(helper.make_node("MaxPool", [current], [f"pool{index}"], kernel_shape=[2, 2], strides=[2, 2]))
            current = f"pool{index}"

    nodes.append(helper.make_node("Flatten", [current], ["flat"], axis=1))
    current, width = "flat", channels * 6 * 4
    for index, out_width in enumerate(FULLY_CONNECTED):
        w = add_weight(f"fc{index}_w", (width, out_width), width)
        b = add_weight(f"fc{index}_b", (out_width,), width)
        last = index == len(FULLY_CONNECTED) - 1
        output = "embedding" if last else f"fc{index}"
        nodes.append(helper.make_node("Gemm", [current, w, b], [output]))
        if not last:
            nodes.append(helper.make_node("Relu", [output], [f"fc_relu{index}"]))
            output = f"fc_relu{index}"
        current, width = output, out_width

    graph = helper.make_graph(
        nodes, "standin_embedding_model",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 1, 96, 64])],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, [1, 128])],
        initializer=weights)
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="harmlet-bench-standin")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, path)


if __name__ == "__main__":
    main(sys.argv[1])
